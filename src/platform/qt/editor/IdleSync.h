// Waiting for the X server to read a flushed paint, at idle instead of in the next key's path.
#pragma once

class QRegion;
class QWidget;

// After a paint of `painted` is flushed, its pixels stay in the image shared with the X server
// until the server has read them, and Qt waits for the server before it paints there again: a
// round trip at the start of every key's paint. Asked once the event loop is idle, the wait is
// over before the next key comes. Only where the window system shares its image that way (xcb).
void SyncAtIdle(QWidget* painted, const QRegion& region);
