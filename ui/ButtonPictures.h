#pragma once
// The bar buttons' pictures: which resource each state shows, and which state a draw shows.

// Control ids of the bar buttons.
inline constexpr int EXIT_BUTTON_ID = 1000;
inline constexpr int VIEW_BUTTON_ID = 1001;
inline constexpr int HOME_BUTTON_ID = 1002;
inline constexpr int DETAIL_BUTTON_ID = 1005;

// Resource ids in the order the bitmap button loads them.
struct ButtonPictureIds {
    int normal = 0;
    int selected = 0;
    int focused = 0;
    int disabled = 0;
    friend bool operator==(const ButtonPictureIds&, const ButtonPictureIds&) = default;
};

// The pictures of a bar button in the small or large set; all zero for another control id.
ButtonPictureIds BarButtonPictures(int controlId, bool largeScreen);

enum class ButtonPicture { Normal, Selected, Focused, Disabled };

// First match wins: pressed, then focused, then disabled, each only when its picture is
// loaded; otherwise the normal picture.
ButtonPicture ChooseButtonPicture(bool pressed, bool focused, bool disabled, bool selectedLoaded,
                                  bool focusedLoaded, bool disabledLoaded);
