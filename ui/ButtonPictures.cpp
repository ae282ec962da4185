/*
 * Two stateless lookups for the bar buttons: one maps a control id and screen size to four
 * resource ids, the other picks which of those four pictures a draw uses.
 */
#include "ui/ButtonPictures.h"

ButtonPictureIds BarButtonPictures(int controlId, bool largeScreen)
{
    switch (controlId) {
    // Exit alone reuses its normal picture for disabled; each of the four buttons shares one id
    // between selected and focused.
    case EXIT_BUTTON_ID:
        return largeScreen ? ButtonPictureIds{130, 189, 189, 130} : ButtonPictureIds{129, 190, 190, 129};
    case VIEW_BUTTON_ID:
        return largeScreen ? ButtonPictureIds{134, 180, 180, 167} : ButtonPictureIds{133, 179, 179, 172};
    case DETAIL_BUTTON_ID:
        return largeScreen ? ButtonPictureIds{132, 182, 182, 165} : ButtonPictureIds{131, 181, 181, 166};
    case HOME_BUTTON_ID:
        return largeScreen ? ButtonPictureIds{171, 186, 186, 169} : ButtonPictureIds{170, 185, 185, 168};
    default:
        return {};
    }
}

ButtonPicture ChooseButtonPicture(bool pressed, bool focused, bool disabled, bool selectedLoaded,
                                  bool focusedLoaded, bool disabledLoaded)
{
    // A pressed and focused button whose selected picture is not loaded falls through to the
    // focused one.
    if (pressed && selectedLoaded)
        return ButtonPicture::Selected;
    if (focused && focusedLoaded)
        return ButtonPicture::Focused;
    if (disabled && disabledLoaded)
        return ButtonPicture::Disabled;
    return ButtonPicture::Normal;
}
