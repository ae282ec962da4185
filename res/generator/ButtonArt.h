#pragma once
// The bar buttons: an icon over a caption on a dark face, in three states.
#include "res/generator/Canvas.h"

enum class ButtonIcon { BackArrow, ConcentricCircles, ThreeBars, DishAntenna };
enum class ButtonState { Normal, Selected, Disabled };

Canvas PaintButton(int size, ButtonIcon icon, ButtonState state);
