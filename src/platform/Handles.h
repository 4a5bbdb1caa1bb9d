#pragma once
// What the platform shows a component with, opaque to the program: only the platform's Qt side
// (platform/qt/Native.h) knows what is behind each handle.
struct TWidgetHandle;
struct TLabelHandle;
struct TToolBarHandle;
struct TMenuHandle;
struct TActionHandle;
struct TEditorHandle;
struct TObjectHandle;
