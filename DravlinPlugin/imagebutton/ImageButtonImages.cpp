#include "imagebutton/ImageButton.h"

#include "imagebutton/ImageFilters.h"
#include "imagebutton/ImageKind.h"

namespace {

template <typename Handle>
bool StoreDerivedSlot(Handle &slot, Handle value, Handle normal, ImageSlotCode generate,
                      ColorFilter filter)
{
    if (IsImageSlotCode(value, IMAGE_KEEP))
        return slot != nullptr;
    if (IsImageSlotCode(value, generate))
    {
        Handle generated = ImageKind<Handle>::Filter(normal, filter);
        if (!generated)
            return false;
        value = generated;
    }
    if (slot)
        ImageKind<Handle>::Destroy(slot);
    slot = value;
    return true;
}

template <typename Handle>
void StoreNormalSlot(Handle &slot, Handle value)
{
    if (value)
    {
        slot = value;
        return;
    }
    if (slot)
        ImageKind<Handle>::Destroy(slot);
    slot = nullptr;
}

} // namespace

BOOL SetImageButtonBitmaps(HWND button, HBITMAP normal, HBITMAP disabled, HBITMAP hot)
{
    int i = FindImageButton(button);
    if (i == -1)
        return FALSE;
    ImageButton &r = imageButtons[i];

    StoreNormalSlot(r.normalBitmap, normal);
    if (!StoreDerivedSlot(r.hotBitmap, hot, r.normalBitmap, IMAGE_GENERATE_HOT, LightenColor))
        return FALSE;
    if (!StoreDerivedSlot(r.disabledBitmap, disabled, r.normalBitmap, IMAGE_GENERATE_DISABLED, GrayColor))
        return FALSE;

    /* With no normal bitmap there is nothing to lay out. */
    BITMAP bm = {};
    if (!GetObjectA(r.normalBitmap, sizeof(bm), &bm))
        bm = BITMAP{};
    r.imageWidth = bm.bmWidth;
    r.imageHeight = bm.bmHeight;

    r.usesIcons = FALSE;
    InvalidateRect(button, nullptr, TRUE);
    return TRUE;
}

BOOL SetImageButtonIcons(HWND button, HICON normal, HICON disabled, HICON hot)
{
    int i = FindImageButton(button);
    if (i == -1)
        return FALSE;
    ImageButton &r = imageButtons[i];

    StoreNormalSlot(r.normalIcon, normal);
    if (!StoreDerivedSlot(r.hotIcon, hot, r.normalIcon, IMAGE_GENERATE_HOT, LightenColor))
        return FALSE;
    if (!StoreDerivedSlot(r.disabledIcon, disabled, r.normalIcon, IMAGE_GENERATE_DISABLED, GrayColor))
        return FALSE;

    if (r.imageWidth == 0)
        r.imageWidth = 16;
    if (r.imageHeight == 0)
        r.imageHeight = 16;

    r.usesIcons = TRUE;
    InvalidateRect(button, nullptr, TRUE);
    return TRUE;
}

namespace {

template <typename Handle>
struct SlotImage
{
    Handle value;
    bool loaded;
};

/* A slot's codes are passed on as they are; the normal slot takes IMAGE_KEEP only. */
template <typename Handle>
SlotImage<Handle> LoadSlotImage(HINSTANCE instance, int id, UINT type, ImageSlotCode generate)
{
    if (id == IMAGE_KEEP || id == generate)
        return {reinterpret_cast<Handle>(static_cast<INT_PTR>(id)), false};
    return {static_cast<Handle>(LoadImageA(instance, MakeResourceName(id), type, 0, 0, 0)), true};
}

/* A failed setter may have stored some of the images it was given; they are released here,
   so the record must not keep them either. */
template <typename Handle>
void ReleaseLoadedImages(HWND button, const SlotImage<Handle> (&images)[3], Handle ImageButton::*const (&slots)[3])
{
    int i = FindImageButton(button);
    for (const SlotImage<Handle> &image : images)
    {
        if (!image.loaded || !image.value)
            continue;
        if (i != -1)
        {
            for (Handle ImageButton::*slot : slots)
            {
                if (imageButtons[i].*slot == image.value)
                    imageButtons[i].*slot = nullptr;
            }
        }
        ImageKind<Handle>::Destroy(image.value);
    }
}

HBITMAP ImageButton::*const bitmapSlots[3] = {&ImageButton::normalBitmap, &ImageButton::disabledBitmap,
                                              &ImageButton::hotBitmap};
HICON ImageButton::*const iconSlots[3] = {&ImageButton::normalIcon, &ImageButton::disabledIcon,
                                          &ImageButton::hotIcon};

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

BOOL LoadImageButtonIcons(HWND button, HINSTANCE instance, int normalId, int disabledId, int hotId,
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
