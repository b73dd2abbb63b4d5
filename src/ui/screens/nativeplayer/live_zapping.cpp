// Zapping: switching channels of the category.
#include "ui/screens/nativeplayer/live_player_controller.h"

#include "ui/screens/nativeplayer/live_player_internal.h"

using namespace liveplayer;

void LivePlayerController::_nextChannel()
{
    if (_channels.size() < 2)
        return;
    _cursor = (_cursor + 1) % int(_channels.size());
    emit guideChanged();
    _loadChannelAtCursor(true);
    _showControls();
}

void LivePlayerController::_prevChannel()
{
    if (_channels.size() < 2)
        return;
    _cursor = (_cursor - 1 + int(_channels.size())) % int(_channels.size());
    emit guideChanged();
    _loadChannelAtCursor(true);
    _showControls();
}

void LivePlayerController::chooseChannel(int index)
{
    if (index < 0 || index >= _channels.size())
        return;
    _cursor = index;
    emit guideChanged();
    _channelStripOpen = false;
    emit uiChanged();
    _loadChannelAtCursor(true);
}
