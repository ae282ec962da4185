#pragma once
// LoadBitmapW for the program's own resources.
#include "platform/gdi/GdiObjects.h"

// The picture with this identifier as a new 32-bit colour bitmap, or an empty bitmap
// (IsCreated() false) when the program has no picture with that identifier.
CBitmap LoadResourceBitmap(int id);

// The same picture copied into `bitmap`, replacing what it held; false, leaving it empty, for
// an unknown identifier.
bool LoadResourceBitmap(CBitmap& bitmap, int id);
