#include "imagebutton/ImageButton.h"

#include "imagebutton/ImageFilters.h"
#include "imagebutton/ImageKind.h"

#include <algorithm>
#include <iterator>

namespace {

// The slots of one image kind, in the order normal, disabled, hot.
HBITMAP ImageButton::*const bitmapSlots[3] = {&ImageButton::normalBitmap, &ImageButton::disabledBitmap,
                                              &ImageButton::hotBitmap};
HICON ImageButton::*const iconSlots[3] = {&ImageButton::normalIcon, &ImageButton::disabledIcon,
                                          &ImageButton::hotIcon};

template <typename Handle>
bool HeldBy(const ImageButton& r, Handle ImageButton::*const (&slots)[3], Handle h)
{
    return std::any_of(std::begin(slots), std::end(slots), [&](Handle ImageButton::*slot) { return r.*slot == h; });
}

// Destroys, once each, the handles that no slot of the record (if there is one) holds.
template <typename Handle>
void DestroyUnheld(const ImageButton* r, Handle ImageButton::*const (&slots)[3], const Handle (&handles)[3])
{
    Handle unheld[3] = {};
    for (size_t k = 0; k < 3; ++k)
        unheld[k] = r && HeldBy(*r, slots, handles[k]) ? nullptr : handles[k];
    DestroyDistinct(unheld);
}

template <typename Handle>
bool StoreDerivedSlot(Handle& slot, Handle value, Handle normal, ImageSlotCode generate, // NOLINT(bugprone-easily-swappable-parameters): the slot's own image before the one it derives from, as the setters give them
                      ColorFilter filter)
{
    if (IsImageSlotCode(value, IMAGE_KEEP))
        return slot != nullptr;
    if (IsImageSlotCode(value, generate)) {
        Handle generated = ImageKind<Handle>::Filter(normal, filter);
        if (!generated)
            return false;
        value = generated;
    }
    slot = value;
    return true;
}

// A caller may give a handle the record holds already, in the same slot or in another one (the plug-in
// gives one bitmap as normal and disabled image). So what the slots held before is destroyed only after
// the whole call, and only if no slot holds it any longer. A normal image replaced by another one stays
// the caller's.
template <typename Handle>
bool StoreImages(ImageButton& r, Handle ImageButton::*const (&slots)[3], Handle normal, Handle disabled, Handle hot) // NOLINT(bugprone-easily-swappable-parameters): normal, disabled, hot, as every image setter has them
{
    const Handle replaced[3] = {normal ? nullptr : r.*slots[0], r.*slots[1], r.*slots[2]};
    r.*slots[0] = normal;
    bool stored = StoreDerivedSlot(r.*slots[2], hot, r.*slots[0], IMAGE_GENERATE_HOT, LightenColor) && StoreDerivedSlot(r.*slots[1], disabled, r.*slots[0], IMAGE_GENERATE_DISABLED, GrayColor);
    DestroyUnheld(&r, slots, replaced);
    return stored;
}

template <typename Handle>
void LayOutImages(ImageButton& r);

// With no normal bitmap there is nothing to lay out.
template <>
void LayOutImages<HBITMAP>(ImageButton& r)
{
    BITMAP bm = {};
    if (!GetObjectA(r.normalBitmap, sizeof(bm), &bm))
        bm = BITMAP{};
    r.imageWidth = bm.bmWidth;
    r.imageHeight = bm.bmHeight;
    r.usesIcons = FALSE;
}

// Icons keep the size they were loaded with; without one they are 16 by 16.
template <>
void LayOutImages<HICON>(ImageButton& r)
{
    if (r.imageWidth == 0)
        r.imageWidth = 16;
    if (r.imageHeight == 0)
        r.imageHeight = 16;
    r.usesIcons = TRUE;
}

template <typename Handle>
BOOL SetImages(HWND button, Handle ImageButton::*const (&slots)[3], Handle normal, Handle disabled, Handle hot)
{
    int i = FindImageButton(button);
    if (i == -1)
        return FALSE;
    ImageButton& r = imageButtons[i];

    if (!StoreImages(r, slots, normal, disabled, hot))
        return FALSE;

    LayOutImages<Handle>(r);
    InvalidateRect(button, nullptr, TRUE);
    return TRUE;
}

} // namespace

BOOL SetImageButtonBitmaps(HWND button, HBITMAP normal, HBITMAP disabled, HBITMAP hot)
{
    return SetImages(button, bitmapSlots, normal, disabled, hot);
}

BOOL SetImageButtonIcons(HWND button, HICON normal, HICON disabled, HICON hot)
{
    return SetImages(button, iconSlots, normal, disabled, hot);
}

namespace {

template <typename Handle>
struct SlotImage
{
    Handle value;
    bool loaded;
};

// A slot's codes are passed on as they are; the normal slot takes IMAGE_KEEP only.
template <typename Handle>
SlotImage<Handle> LoadSlotImage(HINSTANCE instance, int id, UINT type, ImageSlotCode generate)
{
    if (id == IMAGE_KEEP || id == generate)
        return {reinterpret_cast<Handle>(static_cast<INT_PTR>(id)), false}; // NOLINT(performance-no-int-to-ptr): a resource id travels in the handle's place
    return {static_cast<Handle>(LoadImageA(instance, MakeResourceName(id), type, 0, 0, 0)), true};
}

// A failed setter may have stored some of the images it was given; they are released here,
// so the record must not keep them either.
template <typename Handle>
void ReleaseLoadedImages(HWND button, const SlotImage<Handle> (&images)[3], Handle ImageButton::*const (&slots)[3])
{
    int i = FindImageButton(button);
    ImageButton* r = i == -1 ? nullptr : &imageButtons[i];
    Handle loaded[3] = {};
    for (size_t k = 0; k < 3; ++k) {
        if (!images[k].loaded || !images[k].value)
            continue;
        loaded[k] = images[k].value;
        for (Handle ImageButton::*slot : slots) {
            if (r && r->*slot == loaded[k])
                r->*slot = nullptr;
        }
    }
    DestroyUnheld(r, slots, loaded);
}

} // namespace

BOOL LoadImageButtonBitmaps(HWND button, HINSTANCE instance, int normalId, int disabledId, int hotId)
{
    const SlotImage<HBITMAP> normal = LoadSlotImage<HBITMAP>(instance, normalId, IMAGE_BITMAP, IMAGE_KEEP);
    const SlotImage<HBITMAP> hot = LoadSlotImage<HBITMAP>(instance, hotId, IMAGE_BITMAP, IMAGE_GENERATE_HOT);
    const SlotImage<HBITMAP> disabled =
        LoadSlotImage<HBITMAP>(instance, disabledId, IMAGE_BITMAP, IMAGE_GENERATE_DISABLED);

    BOOL r = SetImageButtonBitmaps(button, normal.value, disabled.value, hot.value);
    if (!r)
        ReleaseLoadedImages(button, {normal, disabled, hot}, bitmapSlots);
    return r;
}

BOOL LoadImageButtonBitmapsFromProcess(HWND button, int normalId, int disabledId, int hotId)
{
    return LoadImageButtonBitmaps(button, GetModuleHandleA(nullptr), normalId, disabledId, hotId);
}

BOOL LoadImageButtonIcons(HWND button, HINSTANCE instance, int normalId, int disabledId, int hotId, // NOLINT(bugprone-easily-swappable-parameters): the module's interface: normal, disabled, hot, as every image setter has them
                          int width, int height)
{
    int i = FindImageButton(button);
    if (i == -1)
        return FALSE;

    const SlotImage<HICON> normal = LoadSlotImage<HICON>(instance, normalId, IMAGE_ICON, IMAGE_KEEP);
    const SlotImage<HICON> hot = LoadSlotImage<HICON>(instance, hotId, IMAGE_ICON, IMAGE_GENERATE_HOT);
    const SlotImage<HICON> disabled = LoadSlotImage<HICON>(instance, disabledId, IMAGE_ICON, IMAGE_GENERATE_DISABLED);

    imageButtons[i].imageWidth = width;
    imageButtons[i].imageHeight = height;

    BOOL r = SetImageButtonIcons(button, normal.value, disabled.value, hot.value);
    if (!r)
        ReleaseLoadedImages(button, {normal, disabled, hot}, iconSlots);
    return r;
}

BOOL LoadImageButtonIconsFromProcess(HWND button, int normalId, int disabledId, int hotId,
                                     int width, int height)
{
    return LoadImageButtonIcons(button, GetModuleHandleA(nullptr), normalId, disabledId, hotId, width, height);
}
