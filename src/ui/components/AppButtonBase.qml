pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Vyx

// Shared key and focus behaviour of the kit's buttons: a focus stop while
// enabled; Enter, numpad Enter, Space and Select activate once per press.
T.AbstractButton {
    id: control
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: enabled
    hoverEnabled: true
    padding: 0

    Keys.onPressed: (event) => {
        if (SpatialFocus.isActivationKey(event.key)) {
            event.accepted = true
            if (!event.isAutoRepeat)
                control.clicked()
        }
    }
    Keys.onReleased: (event) => {
        if (SpatialFocus.isActivationKey(event.key))
            event.accepted = true
    }
}
