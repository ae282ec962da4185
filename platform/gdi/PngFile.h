#pragma once
// PNG files of bitmaps, for review snapshots and reference-image tests.
#include "platform/gdi/GdiObjects.h"

#include <cstdint>
#include <string>
#include <vector>

// Writes a colour bitmap as 8-bit RGB, a monochrome one as 8-bit greyscale (0 or 255).
// Returns false, with the reason in `error` when given, if the bitmap is empty or the file
// cannot be written.
bool WritePng(const CBitmap& bitmap, const std::string& path, std::string* error = nullptr);

// Writes width x height pixels of 8-bit RGBA (red first, alpha not premultiplied) as an
// RGBA PNG. False, with the reason in `error` when given, for a size the pixels do not fill
// or a file that cannot be written.
bool WriteRgbaPng(const std::vector<std::uint8_t>& rgba, int width, int height, const std::string& path,
                  std::string* error = nullptr);

// Reads any PNG as 8-bit RGBA (alpha kept, not premultiplied), its size in *width, *height.
bool ReadRgbaPng(const std::string& path, std::vector<std::uint8_t>* rgba, int* width, int* height,
                 std::string* error = nullptr);

// The same PNG in memory, replacing *png, at zlib's compression `level` (0: stored, which
// costs about a copy; 1: the quickest that compresses, some seven times dearer).
bool EncodePng(const CBitmap& bitmap, std::string* png, std::string* error = nullptr, int level = 1);

// Reads any PNG (palette, greyscale, 16-bit and alpha are converted; alpha is composed over
// black) into a new 32-bit colour bitmap, replacing what `bitmap` held.
bool ReadPng(const std::string& path, CBitmap& bitmap, std::string* error = nullptr);
