#pragma once

#include <windows.h>

#include "imagebutton/ImageButtonRecord.h"

void EnableImageButtonTheming();

BOOL SubclassImageButton(HWND button);
BOOL SubclassImageButtonDlgItem(HWND parent, int id);
BOOL SubclassImageButtons(int count, ...);

BOOL SetImageButtonBitmaps(HWND button, HBITMAP normal, HBITMAP disabled, HBITMAP hot);
BOOL LoadImageButtonBitmaps(HWND button, HINSTANCE instance, int normalId, int disabledId, int hotId);
BOOL LoadImageButtonBitmapsFromProcess(HWND button, int normalId, int disabledId, int hotId);

BOOL SetImageButtonIcons(HWND button, HICON normal, HICON disabled, HICON hot);
BOOL LoadImageButtonIcons(HWND button, HINSTANCE instance, int normalId, int disabledId, int hotId,
                          int width, int height);
BOOL LoadImageButtonIconsFromProcess(HWND button, int normalId, int disabledId, int hotId,
                                     int width, int height);

BOOL SetImageButtonCursor(HWND button, HCURSOR cursor);
BOOL LoadImageButtonCursor(HWND button, HINSTANCE instance, int cursorId);
BOOL SetAllImageButtonsCursor(HCURSOR cursor);
BOOL LoadAllImageButtonsCursor(HINSTANCE instance, int cursorId);

LRESULT CALLBACK ImageButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ImageButtonParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
