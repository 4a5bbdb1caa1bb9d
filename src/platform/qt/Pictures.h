#pragma once

#include <QIcon>
#include <QPixmap>

// All of the program's pictures are drawn in code, so there are no image files to ship.

enum class TToolPicture { NewPage, OpenFolder, Diskette, Printer, Scissors, TwoPages, Clipboard, UndoArrow };

// 16 x 16 toolbar picture on a transparent background.
QPixmap ToolPicture(TToolPicture which);

// The desktop theme's icon where it has one, else our own picture (at 16 and 32 px).
QIcon ToolIcon(TToolPicture which);

// The application's face, size x size, transparent background.
QPixmap FrameIconPicture(int size = 32);

// 32 x 32: a pencil tip, for documents.
QPixmap DocumentIconPicture();

// 81 x 92, opaque: the face over a page of markup, framed, for the About box.
QPixmap ProductPicture();
