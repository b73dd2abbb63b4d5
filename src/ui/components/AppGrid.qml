pragma ComponentBehavior: Bound
import QtQuick
import Vyx

// Grid of film tiles at most 144 wide, 16 and 20 apart. With an aspect
// ratio (width ÷ height) every tile has that ratio; without one each tile
// has the film card's natural height.
AppWrapGrid {
    property real aspectRatio: 0
    tileHeightFor: aspectRatio > 0 ? (w) => w / aspectRatio : (w) => VYXTheme.movieCardHeight(w)
}
