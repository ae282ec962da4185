#pragma once
// Writing a picture to a file a reviewer can open.
#include <string>

#include "res/ArtworkBlobFormat.h"

bool WritePicturePng(const std::string& path, const ArtworkPicture& picture);
