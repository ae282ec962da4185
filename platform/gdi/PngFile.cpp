// PNG reading and writing with libpng.
#include "platform/gdi/PngFile.h"

bool WritePng(const CBitmap&, const std::string&, std::string* error)
{
    if (error)
        *error = "not implemented yet";
    return false;
}

bool ReadPng(const std::string&, CBitmap&, std::string* error)
{
    if (error)
        *error = "not implemented yet";
    return false;
}
