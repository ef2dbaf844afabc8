// A clipboard owner with the manners of other programs, for the end-to-end
// tests of what a paste does with them. It speaks the X selection protocol
// itself, so each step of a transfer is its own:
//
//   clipboard_owner slow MS FILE      answers each request MS milliseconds late
//   clipboard_owner vanish FILE       ends, without a word to the X server,
//                                     once the first piece of a transfer in
//                                     pieces (INCR) is sent
//
// It offers FILE's bytes as "image/png", in pieces of 64 KiB when they are
// more. It prints "owner" on standard output once the clipboard is its
// own, and "asked" when a request for the picture comes.
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kPiece = 64 * 1024;

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t atom = r != nullptr ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

void Notify(xcb_connection_t* c, const xcb_selection_request_event_t* req, xcb_atom_t property) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = req->time;
    n.requestor = req->requestor;
    n.selection = req->selection;
    n.target = req->target;
    n.property = property;
    xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char*>(&n));
    xcb_flush(c);
}

// A transfer in pieces under way: where it goes and how far it is.
struct Transfer {
    xcb_window_t requestor = XCB_NONE;
    xcb_atom_t property = XCB_NONE;
    size_t sent = 0;
    bool done = true;
};

}  // namespace

int main(int argc, char** argv) {
    const bool slow = argc == 4 && std::strcmp(argv[1], "slow") == 0;
    const bool vanish = argc == 3 && std::strcmp(argv[1], "vanish") == 0;
    if (!slow && !vanish) {
        std::fputs("usage: clipboard_owner slow MS FILE | vanish FILE\n", stderr);
        return 2;
    }
    const int delayMs = slow ? std::atoi(argv[2]) : 0;
    std::ifstream in(argv[argc - 1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.empty()) {
        std::fprintf(stderr, "clipboard_owner: cannot read %s\n", argv[argc - 1]);
        return 1;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fputs("clipboard_owner: cannot open the display\n", stderr);
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = Atom(c, "CLIPBOARD");
    const xcb_atom_t targets = Atom(c, "TARGETS");
    const xcb_atom_t png = Atom(c, "image/png");
    const xcb_atom_t incr = Atom(c, "INCR");
    xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
    if (owner == nullptr || owner->owner != window) {
        std::fputs("clipboard_owner: the clipboard could not be taken\n", stderr);
        return 1;
    }
    std::free(owner);
    std::puts("owner");
    std::fflush(stdout);

    Transfer transfer;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const uint8_t type = e->response_type & 0x7F;
        if (type == XCB_SELECTION_CLEAR) {
            std::free(e);
            break;
        }
        if (type == XCB_SELECTION_REQUEST) {
            auto* req = reinterpret_cast<xcb_selection_request_event_t*>(e);
            const xcb_atom_t property = req->property != XCB_NONE ? req->property : req->target;
            if (req->target == targets) {
                const xcb_atom_t offered[] = {targets, png};
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property,
                                    XCB_ATOM_ATOM, 32, 2, offered);
                Notify(c, req, property);
            } else if (req->target == png) {
                std::puts("asked");
                std::fflush(stdout);
                if (delayMs > 0)
                    usleep(static_cast<useconds_t>(delayMs) * 1000);
                if (bytes.size() <= kPiece) {
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, png, 8,
                                        static_cast<uint32_t>(bytes.size()), bytes.data());
                    Notify(c, req, property);
                } else {
                    // In pieces: each goes once the requestor has deleted
                    // the one before; an empty piece ends the transfer.
                    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, req->requestor, XCB_CW_EVENT_MASK, &mask);
                    const uint32_t size = static_cast<uint32_t>(bytes.size());
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, incr,
                                        32, 1, &size);
                    Notify(c, req, property);
                    transfer = {req->requestor, property, 0, false};
                }
            } else {
                Notify(c, req, XCB_NONE);
            }
        } else if (type == XCB_PROPERTY_NOTIFY && !transfer.done) {
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            if (p->window == transfer.requestor && p->atom == transfer.property &&
                p->state == XCB_PROPERTY_DELETE) {
                const size_t n = std::min(kPiece, bytes.size() - transfer.sent);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
                                    png, 8, static_cast<uint32_t>(n), bytes.data() + transfer.sent);
                xcb_flush(c);
                transfer.sent += n;
                transfer.done = n == 0;
                if (vanish && transfer.sent > 0 && transfer.sent < bytes.size())
                    _exit(0);
            }
        }
        std::free(e);
    }
    xcb_disconnect(c);
    return 0;
}
