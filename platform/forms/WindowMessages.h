// Numbers of the window messages and control notifications that controls exchange, with the
// constants that travel in their parameters (mouse keys, scroll codes, virtual keys) and the
// packing of a point into a message's LParam. The values are the framework's, so code written
// against them reads (and compares) as it always has.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/rtl/Messages.h"

#include <cstdint>

namespace platform {

// Window messages.
constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_MOVE = 0x0003; // LParam: client origin (x, y) in the parent
constexpr unsigned WM_SIZE = 0x0005; // WParam: SIZE_*; LParam: client size (width, height)
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_ERASEBKGND = 0x0014; // WParam: the TDeviceContext* to erase on
constexpr unsigned WM_GETDLGCODE = 0x0087; // WParam: the key being asked about (0: any)
constexpr unsigned WM_KEYFIRST = 0x0100;
constexpr unsigned WM_KEYDOWN = 0x0100; // WParam: virtual key; LParam: TShiftState mask
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_CHAR = 0x0102; // WParam: UTF-16 code unit
constexpr unsigned WM_KEYLAST = 0x0108;
constexpr unsigned WM_HSCROLL = 0x0114; // WParam: SB_* code, position in the high word
constexpr unsigned WM_VSCROLL = 0x0115;
constexpr unsigned WM_MOUSEFIRST = 0x0200;
constexpr unsigned WM_MOUSEMOVE = 0x0200; // WParam: MK_* keys; LParam: client point
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;
constexpr unsigned WM_MBUTTONDBLCLK = 0x0209;
constexpr unsigned WM_MOUSELAST = 0x0209;

constexpr std::intptr_t SIZE_RESTORED = 0;
constexpr std::intptr_t SIZE_MINIMIZED = 1;
constexpr std::intptr_t SIZE_MAXIMIZED = 2;

// Mouse keys in the WParam of mouse messages.
constexpr std::intptr_t MK_LBUTTON = 0x0001;
constexpr std::intptr_t MK_RBUTTON = 0x0002;
constexpr std::intptr_t MK_SHIFT = 0x0004;
constexpr std::intptr_t MK_CONTROL = 0x0008;
constexpr std::intptr_t MK_MBUTTON = 0x0010;

// Scroll codes (low word of WM_HSCROLL / WM_VSCROLL's WParam).
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

// WM_GETDLGCODE answers.
constexpr std::intptr_t DLGC_WANTARROWS = 0x0001;
constexpr std::intptr_t DLGC_WANTTAB = 0x0002;
constexpr std::intptr_t DLGC_WANTALLKEYS = 0x0004;
constexpr std::intptr_t DLGC_WANTCHARS = 0x0080;

// Control notifications (CM_BASE = 0xB000).
constexpr unsigned CM_BASE = 0xB000;
constexpr unsigned CM_ACTIVATE = CM_BASE + 0;
constexpr unsigned CM_DEACTIVATE = CM_BASE + 1;
constexpr unsigned CM_GOTFOCUS = CM_BASE + 2;
constexpr unsigned CM_LOSTFOCUS = CM_BASE + 3;
constexpr unsigned CM_CANCELMODE = CM_BASE + 4;
constexpr unsigned CM_DIALOGKEY = CM_BASE + 5; // WParam: virtual key; Result 1 when used
constexpr unsigned CM_DIALOGCHAR = CM_BASE + 6;
constexpr unsigned CM_FOCUSCHANGED = CM_BASE + 7;
constexpr unsigned CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr unsigned CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr unsigned CM_HITTEST = CM_BASE + 10;
constexpr unsigned CM_VISIBLECHANGED = CM_BASE + 11; // WParam: the new Visible
constexpr unsigned CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr unsigned CM_COLORCHANGED = CM_BASE + 13;
constexpr unsigned CM_FONTCHANGED = CM_BASE + 14;
constexpr unsigned CM_CURSORCHANGED = CM_BASE + 15;
constexpr unsigned CM_TEXTCHANGED = CM_BASE + 18;
constexpr unsigned CM_MOUSEENTER = CM_BASE + 19;
constexpr unsigned CM_MOUSELEAVE = CM_BASE + 20;
constexpr unsigned CM_BUTTONPRESSED = CM_BASE + 24;
constexpr unsigned CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr unsigned CM_ENTER = CM_BASE + 26;
constexpr unsigned CM_EXIT = CM_BASE + 27;
// Sent at design time with the mouse position (WParam: MK_* keys; LParam: client point): a
// control answering non-zero takes the mouse message itself instead of the designer.
constexpr unsigned CM_DESIGNHITTEST = CM_BASE + 28;
constexpr unsigned CM_RELEASE = CM_BASE + 33;
constexpr unsigned CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr unsigned CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr unsigned CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr unsigned CM_CONTROLLISTCHANGE = CM_BASE + 44; // WParam: TControl*; LParam: inserting
// WParam: TDragMessage; LParam: TDragRec*; Result: non-zero when a drop is accepted.
constexpr unsigned CM_DRAG = CM_BASE + 47;
constexpr unsigned CM_INVALIDATE = CM_BASE + 52;
constexpr unsigned CM_CONTROLCHANGE = CM_BASE + 54; // WParam: TControl*; LParam: inserting

// Virtual keys (letters and digits are their upper-case ASCII codes).
constexpr std::uint16_t VK_BACK = 0x08;
constexpr std::uint16_t VK_TAB = 0x09;
constexpr std::uint16_t VK_RETURN = 0x0D;
constexpr std::uint16_t VK_SHIFT = 0x10;
constexpr std::uint16_t VK_CONTROL = 0x11;
constexpr std::uint16_t VK_MENU = 0x12;
constexpr std::uint16_t VK_PAUSE = 0x13;
constexpr std::uint16_t VK_ESCAPE = 0x1B;
constexpr std::uint16_t VK_SPACE = 0x20;
constexpr std::uint16_t VK_PRIOR = 0x21;
constexpr std::uint16_t VK_NEXT = 0x22;
constexpr std::uint16_t VK_END = 0x23;
constexpr std::uint16_t VK_HOME = 0x24;
constexpr std::uint16_t VK_LEFT = 0x25;
constexpr std::uint16_t VK_UP = 0x26;
constexpr std::uint16_t VK_RIGHT = 0x27;
constexpr std::uint16_t VK_DOWN = 0x28;
constexpr std::uint16_t VK_INSERT = 0x2D;
constexpr std::uint16_t VK_DELETE = 0x2E;
constexpr std::uint16_t VK_F1 = 0x70;
constexpr std::uint16_t VK_F2 = 0x71;
constexpr std::uint16_t VK_F3 = 0x72;
constexpr std::uint16_t VK_F4 = 0x73;
constexpr std::uint16_t VK_F5 = 0x74;
constexpr std::uint16_t VK_F6 = 0x75;
constexpr std::uint16_t VK_F7 = 0x76;
constexpr std::uint16_t VK_F8 = 0x77;
constexpr std::uint16_t VK_F9 = 0x78;
constexpr std::uint16_t VK_F10 = 0x79;
constexpr std::uint16_t VK_F11 = 0x7A;
constexpr std::uint16_t VK_F12 = 0x7B;

// A point in a message's LParam: x in the low 16 bits, y in the next 16, both signed.
constexpr std::intptr_t PointToLParam(int X, int Y) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(Y & 0xFFFF) << 16) |
                                    static_cast<std::uint32_t>(X & 0xFFFF));
}
constexpr int LParamX(std::intptr_t LParam) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(LParam & 0xFFFF));
}
constexpr int LParamY(std::intptr_t LParam) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((LParam >> 16) & 0xFFFF));
}
constexpr TPoint LParamToPoint(std::intptr_t LParam) {
  return TPoint{LParamX(LParam), LParamY(LParam)};
}

} // namespace platform
