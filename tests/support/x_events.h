// Scripted input on a real X server, for tests that drive a window of the
// program there: events of the server for the window, sent through a
// connection of the test's own, as the server reports a user's. Header only:
// only the test and benchmark programs built with the X client library
// include it.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstring>

// A move of the pointer to a window pixel (h from the left, v from the top).
inline void TEST_x_move(Display* d, Window w, int h, int v)
{
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xmotion.type = MotionNotify;
    e.xmotion.display = d;
    e.xmotion.window = w;
    e.xmotion.root = DefaultRootWindow(d);
    e.xmotion.x = h;
    e.xmotion.y = v;
    e.xmotion.same_screen = True;
    XSendEvent(d, w, True, PointerMotionMask, &e);
}

// A move there, then a press and a release of the left button.
inline void TEST_x_click(Display* d, Window w, int h, int v)
{
    TEST_x_move(d, w, h, v);
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e;
        memset(&e, 0, sizeof e);
        e.xbutton.type = type;
        e.xbutton.display = d;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(d);
        e.xbutton.x = h;
        e.xbutton.y = v;
        e.xbutton.button = Button1;
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        e.xbutton.same_screen = True;
        XSendEvent(d, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
}

// A press and a release of the key of an X key code.
inline void TEST_x_key(Display* d, Window w, unsigned keycode)
{
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e;
        memset(&e, 0, sizeof e);
        e.xkey.type = type;
        e.xkey.display = d;
        e.xkey.window = w;
        e.xkey.root = DefaultRootWindow(d);
        e.xkey.keycode = keycode;
        e.xkey.same_screen = True;
        XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
}

// The window manager's close request for a window (its close button), as
// the window manager sends it.
inline void TEST_x_close(Display* d, Window w)
{
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.display = d;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
}

// The viewable window at or below w that carries the process pid's
// _NET_WM_PID (pid_atom), or 0.
inline Window TEST_x_window_of(Display* d, Window w, Atom pid_atom, pid_t pid)
{
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) == Success &&
        data) {
        // A 32-bit property comes back as longs.
        const bool ours = format == 32 && n == 1 && (pid_t) * (unsigned long*)data == pid;
        XFree(data);
        XWindowAttributes a;
        if (ours && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = TEST_x_window_of(d, children[i], pid_atom, pid);
    if (children) XFree(children);
    return found;
}
