// Time from starting a program to its first painted window, under X.
//
//     firstpaint [--capture FILE | --expect FILE] [--still MS] [--timeout MS]
//                -- COMMAND [ARGUMENT...]
//
// Starts COMMAND and watches the X server for the first top-level window
// the new client maps (a window of a client that was not connected before:
// the window manager's frames do not count). Every drawing into that window
// is reported by the DAMAGE extension; after each, the window's pixels are
// read back.
//   --capture FILE  waits until the window has not changed for --still
//                   milliseconds (1500), writes its pixels to FILE and
//                   prints its size: the settled picture.
//   --expect FILE   prints the milliseconds from just before the program was
//                   started to the moment its window first held exactly the
//                   picture in FILE, then ends the program.
// Exits 2 when nothing matched within --timeout milliseconds (20000) or the
// program ended first, 1 on a usage or display error.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

// After the C++ headers: Xlibint.h (for the resource-id mask of a
// connection) defines min and max.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#undef min
#undef max

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row

    bool operator==(const Picture& o) const {
        return width == o.width && height == o.height && pixels == o.pixels;
    }
};

bool Save(const std::string& name, const Picture& p) {
    std::ofstream out(name, std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (uint32_t v : p.pixels) {
        const char rgb[3] = {static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                             static_cast<char>(v)};
        out.write(rgb, 3);
    }
    return static_cast<bool>(out);
}

bool Load(const std::string& name, Picture* p) {
    std::ifstream in(name, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> p->width >> p->height >> maxValue;
    in.get();
    if (!in || magic != "P6" || maxValue != 255 || p->width <= 0 || p->height <= 0)
        return false;
    p->pixels.resize(static_cast<size_t>(p->width) * static_cast<size_t>(p->height));
    for (uint32_t& v : p->pixels) {
        unsigned char rgb[3];
        if (!in.read(reinterpret_cast<char*>(rgb), 3))
            return false;
        v = static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
    }
    return true;
}

bool errorSeen = false;

int IgnoreErrors(Display*, XErrorEvent*) {
    errorSeen = true;  // a window that went away while it was read
    return 0;
}

// Reads a window's pixels through shared memory (MIT-SHM) when the server
// offers it: the server copies them into a segment both see, instead of
// sending a megabyte or more through the connection, so that a read takes
// a fraction of a millisecond and hardly delays the program being timed.
class Grabber {
  public:
    // The shared segment is made and attached here, before the program is
    // started, large enough for a window as large as the screen.
    explicit Grabber(Display* dpy) : dpy_(dpy) {
        if (XShmQueryExtension(dpy) != True)
            return;
        const int screen = DefaultScreen(dpy);
        size_ = static_cast<size_t>(DisplayWidth(dpy, screen)) *
                static_cast<size_t>(DisplayHeight(dpy, screen)) * 4;
        info_.shmid = shmget(IPC_PRIVATE, size_, IPC_CREAT | 0600);
        if (info_.shmid < 0)
            return;
        info_.shmaddr = static_cast<char*>(shmat(info_.shmid, nullptr, 0));
        info_.readOnly = False;
        errorSeen = false;
        attached_ = info_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(dpy, &info_) == True;
        XSync(dpy, False);
        shmctl(info_.shmid, IPC_RMID, nullptr);  // gone once both detach
        attached_ = attached_ && !errorSeen;
        // The whole screen read once, so that the segment's pages are in
        // place on both sides before anything is timed (the first read into
        // a fresh segment costs a few milliseconds of page faults).
        XWindowAttributes root;
        if (attached_ && XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &root) &&
            Prepare(root)) {
            XShmGetImage(dpy, DefaultRootWindow(dpy), image_, 0, 0, AllPlanes);
            XSync(dpy, False);
            Forget();
        }
    }
    ~Grabber() {
        Forget();
        if (attached_)
            XShmDetach(dpy_, &info_);
        XSync(dpy_, False);
        if (info_.shmaddr != nullptr && info_.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(info_.shmaddr);
    }
    Grabber(const Grabber&) = delete;
    Grabber& operator=(const Grabber&) = delete;

    // The pixels of the part of the window that is on the screen (a window
    // larger than the screen can be read only there); false when it cannot
    // be read (not viewable, or off the screen).
    bool Grab(Window w, Picture* p) {
        XWindowAttributes a;
        errorSeen = false;
        if (!XGetWindowAttributes(dpy_, w, &a) || a.map_state != IsViewable)
            return false;
        int rootX = 0, rootY = 0;
        Window child;
        XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &rootX, &rootY, &child);
        const int screen = DefaultScreen(dpy_);
        const int x = std::max(0, -rootX), y = std::max(0, -rootY);
        a.width = std::min(a.width, DisplayWidth(dpy_, screen) - rootX) - x;
        a.height = std::min(a.height, DisplayHeight(dpy_, screen) - rootY) - y;
        if (a.width <= 0 || a.height <= 0)
            return false;
        XImage* image = nullptr;
        if (Prepare(a)) {
            if (!XShmGetImage(dpy_, w, image_, x, y, AllPlanes))
                return false;
            XSync(dpy_, False);
            image = image_;
        } else {
            image = XGetImage(dpy_, w, x, y, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
            XSync(dpy_, False);
        }
        const bool ok = image != nullptr && !errorSeen;
        if (ok)
            Convert(image, a.width, a.height, p);
        if (image != nullptr && image != image_)
            XDestroyImage(image);
        return ok;
    }

  private:
    // An image of the window's size and depth over the shared segment.
    bool Prepare(const XWindowAttributes& a) {
        if (!attached_)
            return false;
        if (image_ != nullptr && image_->width == a.width && image_->height == a.height &&
            image_->depth == a.depth)
            return true;
        Forget();
        image_ = XShmCreateImage(dpy_, a.visual, static_cast<unsigned>(a.depth), ZPixmap,
                                 info_.shmaddr, &info_, static_cast<unsigned>(a.width),
                                 static_cast<unsigned>(a.height));
        if (image_ != nullptr &&
            static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(image_->height) >
                size_)
            Forget();
        return image_ != nullptr;
    }

    void Forget() {
        if (image_ == nullptr)
            return;
        image_->data = nullptr;  // the segment's, not the image's
        XDestroyImage(image_);
        image_ = nullptr;
    }

    static void Convert(XImage* image, int width, int height, Picture* p) {
        p->width = width;
        p->height = height;
        p->pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        size_t i = 0;
        if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
            // The usual true-colour layout: the rows read as they are.
            for (int y = 0; y < height; ++y) {
                const char* row = image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line;
                for (int x = 0; x < width; ++x, ++i) {
                    uint32_t v;
                    std::memcpy(&v, row + 4 * x, 4);
                    p->pixels[i] = v & 0xFFFFFF;
                }
            }
        } else {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    p->pixels[i++] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
        }
    }

    Display* dpy_;
    size_t size_ = 0;
    XShmSegmentInfo info_{};
    bool attached_ = false;
    XImage* image_ = nullptr;
};

[[noreturn]] void Usage() {
    std::fputs(
        "usage: firstpaint [--capture FILE | --expect FILE] [--still MS] [--timeout MS] -- "
        "COMMAND [ARGUMENT...]\n",
        stderr);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    std::string capture, expect;
    double still = 1500, timeout = 20000;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc)
            Usage();
        if (a == "--capture")
            capture = argv[++i];
        else if (a == "--expect")
            expect = argv[++i];
        else if (a == "--still")
            still = std::atof(argv[++i]);
        else if (a == "--timeout")
            timeout = std::atof(argv[++i]);
        else
            Usage();
    }
    if (i + 1 >= argc || capture.empty() == expect.empty())
        Usage();
    char** command = argv + i + 1;

    Picture wanted;
    if (!expect.empty() && !Load(expect, &wanted)) {
        std::fprintf(stderr, "firstpaint: cannot read the picture %s\n", expect.c_str());
        return 1;
    }
    Display* dpy = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (dpy == nullptr || !XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        std::fputs("firstpaint: no X display with the DAMAGE extension\n", stderr);
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    std::optional<Grabber> grabber(std::in_place, dpy);
    const Window root = DefaultRootWindow(dpy);
    const XID clientBits = ~reinterpret_cast<_XDisplay*>(dpy)->resource_mask;
    // The clients already connected (the window manager, ...): their new
    // windows are not the program's.
    std::set<XID> known = {reinterpret_cast<_XDisplay*>(dpy)->resource_base & clientBits};
    {
        Window r, parent, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(dpy, root, &r, &parent, &children, &n)) {
            for (unsigned k = 0; k < n; ++k)
                known.insert(children[k] & clientBits);
            if (children != nullptr)
                XFree(children);
        }
    }
    known.insert(root & clientBits);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(dpy));
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    if (child < 0) {
        std::perror("fork");
        return 1;
    }

    std::set<Window> candidates;
    Window shown = 0;  // the program's top-level window, once mapped
    Picture now, last;
    Clock::time_point lastChange = Clock::now();
    bool changed = false;
    int status = 2;
    auto watch = [&](Window w) {
        XSelectInput(dpy, w, StructureNotifyMask);
        XDamageCreate(dpy, w, XDamageReportNonEmpty);
        candidates.insert(w);
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable && shown == 0)
            shown = w;  // mapped before it was watched
    };

    for (;;) {
        while (XPending(dpy) > 0) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root &&
                !e.xcreatewindow.override_redirect &&
                known.count(e.xcreatewindow.window & clientBits) == 0) {
                watch(e.xcreatewindow.window);
            } else if (e.type == MapNotify && shown == 0 && candidates.count(e.xmap.window) != 0) {
                shown = e.xmap.window;
            } else if (e.type == damageEvent + XDamageNotify) {
                auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
                XDamageSubtract(dpy, d->damage, None, None);
                changed = true;
            }
        }
        if (shown != 0 && changed) {
            changed = false;
            if (grabber->Grab(shown, &now)) {
                const Clock::time_point t = Clock::now();
                if (!expect.empty() && now == wanted) {
                    std::printf("%.2f\n", Milliseconds(start, t));
                    status = 0;
                    break;
                }
                if (!(now == last)) {
                    last = now;
                    lastChange = t;
                }
            }
        }
        const Clock::time_point t = Clock::now();
        if (!capture.empty() && last.width > 0 && Milliseconds(lastChange, t) >= still) {
            if (!Save(capture, last)) {
                std::fprintf(stderr, "firstpaint: cannot write %s\n", capture.c_str());
                status = 1;
            } else {
                std::printf("%d %d\n", last.width, last.height);
                status = 0;
            }
            break;
        }
        if (Milliseconds(start, t) > timeout) {
            std::fprintf(stderr, "firstpaint: %s: no %s window within %.0f ms\n", command[0],
                         expect.empty() ? "settled" : "matching", timeout);
            if (!expect.empty() && last.width > 0) {
                Save(expect + ".seen", last);
                std::fprintf(stderr, "firstpaint: what it showed last is in %s.seen\n",
                             expect.c_str());
            }
            break;
        }
        int childStatus = 0;
        if (waitpid(child, &childStatus, WNOHANG) == child) {
            std::fprintf(stderr, "firstpaint: %s ended before its window was painted\n",
                         command[0]);
            return 2;
        }
        pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 5);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // Wait until the server has taken the program's windows away, so that
    // the next run starts on an empty screen.
    if (shown != 0) {
        const Clock::time_point gone = Clock::now();
        for (;;) {
            XWindowAttributes a;
            errorSeen = false;
            XGetWindowAttributes(dpy, shown, &a);
            XSync(dpy, False);
            if (errorSeen || Milliseconds(gone, Clock::now()) > 2000)
                break;
            usleep(1000);
        }
    }
    grabber.reset();
    XCloseDisplay(dpy);
    return status;
}
