pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vyx
import Vyx.Screens.Profile

// "Настройки": the account (sign in, register, sign out, requests) and the
// settings. Behaviour lives in ProfileViewModel; this file lays it out.
AppScaffold {
    id: screen
    objectName: "ProfileScreen"
    required property var entry
    required property AppShell shell
    readonly property alias viewModel: vm
    readonly property int accountIndent: VYXTheme.isWideMode ? 24 : 0
    readonly property var accountStyle: VYXTheme.isWideMode ? VYXTheme.titleMedium : VYXTheme.bodyMedium

    onLeaveRequested: screen.shell.leave()

    ProfileViewModel {
        id: vm
        repository: screen.shell.repository
        appViewModel: screen.shell.appViewModel
        onMessage: (text) => AppDialogs.showAppMessageDialog(text)
        onNotice: (text) => AppDialogs.showSnackBar(text, VYXTheme.snackShortMs)
        onLoadingDialog: (shown) => screen._showLoading(shown)
        onRegistrationReady: (qrpic, qrlink) => screen._openDialog(registrationDialog, { qrpic: qrpic, qrlink: qrlink }, null)
        onAccountChanged: Qt.callLater(screen._keepFocus)
    }
    Component.onCompleted: {
        vm.start()
        Qt.callLater(screen._focusStart)
    }

    property var _loading: null
    function _showLoading(shown) {
        if (shown && !screen._loading) {
            screen._loading = AppDialogs.showAppLoadingDialog()
        } else if (!shown && screen._loading) {
            screen._loading.close()
            screen._loading = null
        }
    }
    Component.onDestruction: screen._showLoading(false)

    function _openDialog(component, props, done) {
        return AppDialogs.open(component, screen, props, done)
    }
    function login() {
        screen._openDialog(textDialog, { title: "Введите API токен", label: "API-токен", confirmText: "Готово" },
                           function(value) {
                               if (value !== undefined)
                                   vm.submitLogin(value)
                               screen._keepFocus()
                           })
    }
    function addRequest() {
        screen._openDialog(textDialog, { title: "Новый запрос", label: "Запрос", confirmText: "Добавить запрос",
                                         multiline: true },
                           function(value) {
                               if (value !== undefined)
                                   vm.submitRequest(value)
                               addRequestButton.forceActiveFocus()
                           })
    }
    function pickTvServer() {
        screen._openDialog(serverDialog, { names: vm.serverNames }, function(index) {
            if (index !== undefined)
                vm.chooseServer(index)
            serverButton.forceActiveFocus()
        })
    }
    function _focusStart() {
        if (vm.signedIn)
            externalSwitch.forceActiveFocus()
        else
            loginButton.forceActiveFocus()
    }
    // After signing in or out the focused button may be gone.
    function _keepFocus() {
        const focused = screen.Window.activeFocusItem
        if (!focused || !focused.visible || focused === screen)
            screen._focusStart()
    }
    Component { id: textDialog; TextInputDialog {} }
    Component { id: serverDialog; TvServerDialog {} }
    Component {
        id: registrationDialog
        RegistrationDialog { openLink: (address) => vm.openLink(address) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        AppTopBar {
            Layout.fillWidth: true
            title: "Настройки"
            onBackClicked: screen.shell.leave()
            AppIconButton {
                objectName: "logoutButton"
                visible: vm.signedIn
                enabled: !vm.busy
                // exit_to_app
                glyph: "\ue879"
                iconColor: VYXTheme.error
                tooltip: "Выйти"
                onClicked: vm.startLogout()
            }
        }

        AppScrollPage {
            id: flick
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: column.implicitHeight
            // A switch is centred on its row: keep the row's description in view too.
            revealMarginAfter: 32

            ColumnLayout {
                id: column
                width: flick.width
                spacing: 12

                // Signed out.
                ColumnLayout {
                    objectName: "signedOutBlock"
                    visible: !vm.signedIn
                    Layout.fillWidth: true
                    spacing: 12
                    AppText {
                        text: "Вы не вошли в аккаунт"
                        textStyle: VYXTheme.bodyLarge
                    }
                    Row {
                        spacing: 12
                        AppButtonPrimary {
                            id: loginButton
                            objectName: "loginButton"
                            text: "Войти"
                            enabled: !vm.busy
                            onClicked: screen.login()
                        }
                        AppButtonPrimary {
                            objectName: "registerButton"
                            text: "Регистрация"
                            enabled: !vm.busy
                            onClicked: vm.startRegistration()
                        }
                    }
                }

                // Signed in.
                ColumnLayout {
                    objectName: "signedInBlock"
                    visible: vm.signedIn
                    Layout.fillWidth: true
                    Layout.leftMargin: screen.accountIndent
                    spacing: 8
                    AppText {
                        objectName: "userName"
                        Layout.fillWidth: true
                        text: vm.userName
                        textStyle: VYXTheme.isWideMode ? VYXTheme.displayMedium : VYXTheme.titleMedium
                        elide: Text.ElideRight
                    }
                    AppText { objectName: "userKey"; text: "API: " + vm.maskedKey; textStyle: screen.accountStyle }
                    AppText { text: "EMAIL: " + vm.mail; textStyle: screen.accountStyle }
                    AppText { text: "TG: " + vm.telegram; textStyle: screen.accountStyle }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 12
                        AppText { text: "УВЕДОМЛЕНИЯ:"; textStyle: screen.accountStyle }
                        NotifLabel { text: "EMAIL"; on: vm.notifEmail; textStyle: screen.accountStyle }
                        NotifLabel { text: "TELEGRAM"; on: vm.notifTg; textStyle: screen.accountStyle }
                    }
                }

                AppText {
                    objectName: "keyNotKeptNotice"
                    visible: vm.keyNotKept
                    Layout.fillWidth: true
                    Layout.leftMargin: vm.signedIn ? screen.accountIndent : 0
                    text: "Ключ не сохранится после закрытия: в системе нет хранилища паролей"
                    textStyle: VYXTheme.bodyMedium
                    color: VYXTheme.error
                    wrapMode: Text.Wrap
                }

                AppDivider { Layout.fillWidth: true }

                SettingsItem {
                    Layout.fillWidth: true
                    title: "Использовать сторонний плеер для всех ТВ-каналов"
                    description: "Рекомендуется использовать VLC"
                    SettingsSwitch {
                        id: externalSwitch
                        objectName: "externalTvPlayerSwitch"
                        checked: vm.externalTvPlayer
                        onToggled: vm.externalTvPlayer = checked
                    }
                }
                SettingsItem {
                    Layout.fillWidth: true
                    title: "Выбрать сервер для ТВ-каналов"
                    description: "Используйте оптимальный сервер для вашего региона"
                    AppWideButton {
                        id: serverButton
                        objectName: "serverButton"
                        anchors.centerIn: parent
                        width: parent.width
                        label: vm.serverName
                        onClicked: screen.pickTvServer()
                    }
                }
                SettingsItem {
                    Layout.fillWidth: true
                    title: "Одновременные загрузки"
                    description: "Остальные загрузки ждут в очереди"
                    AppWideButton {
                        objectName: "parallelDownloadsButton"
                        anchors.centerIn: parent
                        width: parent.width
                        label: String(vm.parallelDownloads)
                        onClicked: vm.stepParallelDownloads()
                    }
                }
                AppDivider { Layout.fillWidth: true }
                SettingsItem {
                    Layout.fillWidth: true
                    title: "Детское устройство"
                    description: "Скрыть контент с возрастными ограничениями 18+"
                    SettingsSwitch {
                        objectName: "hideNsfwSwitch"
                        checked: vm.hideNSFW
                        onToggled: vm.hideNSFW = checked
                    }
                }
                SettingsItem {
                    Layout.fillWidth: true
                    title: "Не отображать фильмы ранее"
                    description: "Параметр убирает фильмы, выпущенные ранее указанной даты"
                    AppTextField {
                        objectName: "minYearField"
                        anchors.centerIn: parent
                        width: parent.width
                        label: "Год"
                        text: vm.initialMinYear
                        inputMethodHints: Qt.ImhDigitsOnly
                        validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
                        onTextEdited: vm.setMinYearText(text)
                    }
                }
                SettingsItem {
                    Layout.fillWidth: true
                    title: "Не отображать фильмы с рейтингом"
                    description: "Параметр убирает фильмы с рейтингом менее указанного"
                    AppTextField {
                        objectName: "minRatingField"
                        anchors.centerIn: parent
                        width: parent.width
                        label: "Рейтинг"
                        text: vm.initialMinRating
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        validator: RegularExpressionValidator { regularExpression: /[0-9]{0,2}([.,][0-9]{0,2})?/ }
                        onTextEdited: vm.setMinRatingText(text)
                    }
                }
                SettingsItem {
                    Layout.fillWidth: true
                    title: "Не отображать TS"
                    description: "Параметр убирает фильмы экранного качества"
                    SettingsSwitch {
                        objectName: "hideTelesyncSwitch"
                        checked: vm.hideTelesync
                        onToggled: vm.hideTelesync = checked
                    }
                }
                SettingsItem {
                    Layout.fillWidth: true
                    title: "Показывать только оригиналы"
                    description: "Скрыть фильмы, у которых отсутствует оригинальная звуковая дорожка"
                    SettingsSwitch {
                        objectName: "hideFunDubbingSwitch"
                        checked: vm.hideFunDubbing
                        onToggled: vm.hideFunDubbing = checked
                    }
                }
                SettingsItem {
                    Layout.fillWidth: true
                    title: "Разрешить торрент-клиент"
                    description: "Открывать торрент-ссылки в установленном торрент-клиенте"
                    SettingsSwitch {
                        id: torrentSwitch
                        objectName: "torrentClientSwitch"
                        // The requests' button sits at the left, outside this column's path.
                        KeyNavigation.down: vm.signedIn ? addRequestButton : null
                        checked: vm.torrentClient
                        onToggled: vm.torrentClient = checked
                    }
                }

                // Requests, signed in only.
                AppDivider { Layout.fillWidth: true; visible: vm.signedIn }
                ColumnLayout {
                    objectName: "requestsView"
                    visible: vm.signedIn
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    spacing: 12
                    AppText {
                        Layout.fillWidth: true
                        text: "Не нашли, что искали? Нашли ошибку?"
                        textStyle: VYXTheme.titleMedium
                        wrapMode: Text.Wrap
                    }
                    AppButtonPrimary {
                        id: addRequestButton
                        objectName: "addRequestButton"
                        Layout.preferredWidth: VYXTheme.isWideMode ? screen.width * 0.4 : column.width
                        text: "Добавить запрос"
                        KeyNavigation.up: torrentSwitch
                        onClicked: screen.addRequest()
                    }
                    AppText {
                        visible: vm.requests.length === 0
                        text: "Пока вы не отправляли запросов"
                        textStyle: VYXTheme.bodyMedium
                        opacity: 0.8
                    }
                    Repeater {
                        model: vm.requests
                        delegate: RequestCard {
                            required property int index
                            required property var modelData
                            objectName: "requestCard"
                            Layout.fillWidth: true
                            approved: modelData.approved
                            title: modelData.title
                            requestText: modelData.text
                            date: modelData.date
                            openable: modelData.openable
                            onClicked: if (openable) vm.openRequest(index, screen.shell.router)
                        }
                    }
                }
            }
        }
    }
}
