// The folder listings kept by the process: read once, then kept up to date
// by the process's own changes and the kernel's notices of everyone's.
#include "folders.h"

#include <dirent.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "aliases.h"
#include "charset.h"

namespace zplatform {
namespace {

// Resolves names in directories against in-memory listings keyed by device and inode. The free
// functions lock the one FolderCache and ask it for a listing: Current checks its age and reads it
// when needed, while Kept only looks it up. Current first applies waiting inotify events, then
// judges an unwatched folder by its time stamp. The Folder pointers handed out belong to the cache
// and hold only under its mutex, so callers copy strings out before letting go.
constexpr size_t kMaxFolders = 48;
constexpr uint32_t kNoticeMask =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;

// One listing with what is needed to judge its age. folders_ owns it and watched_ may point to the
// same object, so its watched_ entry must not outlive it.
struct Folder {
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime {};
    FolderNames names;
    int watch = -1;        // the kernel's notices come for it
    bool changed = false;  // a change of the process's own since mtime was taken
    bool stale = false;    // to be read again before use
    uint64_t used = 0;
};

using FolderKey = std::pair<dev_t, ino_t>;

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Set in the child by the fork handler and consumed by the next Prepare, which does the real
// clean-up.
std::atomic<bool> forked{false};

class FolderCache {
  public:
    FolderCache() {
        // Holding the mutex across fork keeps the child from inheriting tables caught half
        // changed; parent and child then each unlock their own copy.
        pthread_atfork([] { Cache().mutex.lock(); }, [] { Cache().mutex.unlock(); },
                       [] {
                           forked = true;
                           Cache().mutex.unlock();
                       });
    }
    static FolderCache& Cache();

    std::mutex mutex;

    // The listing of dir, up to date (read afresh with `fresh`), or null
    // when dir is no directory that can be read. Called with the mutex held.
    Folder* Current(const std::string& dir, bool fresh = false) {
        // Must come before Drain: a forked child still holding the parent's descriptor would take
        // events from the queue both share.
        Prepare();
        Drain();
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return nullptr;
        // stat follows symbolic links, so two paths that lead to one directory share a listing.
        const FolderKey key{st.st_dev, st.st_ino};
        auto it = folders_.find(key);
        Folder* f;
        if (it == folders_.end()) {
            auto made = std::make_unique<Folder>();
            f = made.get();
            f->dev = st.st_dev;
            f->ino = st.st_ino;
            folders_.emplace(key, std::move(made));
            fresh = true;
        } else {
            f = it->second.get();
        }
        if (!fresh && f->stale)
            fresh = true;
        // Example: the stamp kept is 100 and our own create moves it to 105. NoteFolderChange has
        // set changed, so 105 is accepted without reading; with changed false, the same difference
        // forces a read.
        if (!fresh && f->watch < 0 && !SameTime(st.st_mtim, f->mtime) && !f->changed)
            fresh = true;  // changed by someone else
        // Taken from the stat made before reading, so a change during the read shows as a
        // different stamp next time.
        f->mtime = st.st_mtim;
        f->changed = false;
        if (fresh && !Read(dir, f)) {
            Forget(f);
            return nullptr;
        }
        f->used = ++clock_;
        Evict(f);
        return f;
    }

    // The listing of dir if one is kept, as it is (no reading).
    Folder* Kept(const std::string& dir) {
        Prepare();
        struct stat st;
        if (folders_.empty() || stat(dir.c_str(), &st) != 0)
            return nullptr;
        auto it = folders_.find(FolderKey{st.st_dev, st.st_ino});
        return it == folders_.end() ? nullptr : it->second.get();
    }

    // Closing the descriptor drops all its watches at once. Resetting noticesTried_ lets the next
    // read open a new one.
    void Clear() {
        watched_.clear();
        folders_.clear();
        if (notices_ >= 0)
            close(notices_);
        notices_ = -1;
        noticesTried_ = false;
    }
    void SetNotices(bool on) {
        Clear();
        noticesWanted_ = on;
    }
    size_t reads = 0;

  private:
    // A child of fork() shares the parent's notices: it starts over. So it
    // does when names change between the host's bytes and the programs' set.
    void Prepare() {
        if (forked.exchange(false)) {
            // Only the child's copy is closed. Calling inotify_rm_watch here would remove the
            // parent's watches, as both descriptors lead to the same inotify instance.
            if (notices_ >= 0)
                close(notices_);
            notices_ = -1;
            noticesTried_ = false;
            watched_.clear();
            folders_.clear();
        }
        if (hostBytes_ != NamesAreHostBytes()) {
            folders_.clear();
            for (auto& [watch, folder] : watched_)
                inotify_rm_watch(notices_, watch);
            watched_.clear();
            hostBytes_ = NamesAreHostBytes();
        }
    }

    bool Read(const std::string& dir, Folder* f) {
        // Watching starts before reading, so an entry made meanwhile is either read or reported by
        // a notice, and perhaps both.
        Watch(dir, f);
        std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
        struct stat st;
        // The path may have come to mean another directory since Current's stat; its names must
        // not be stored under this key.
        if (!d || fstat(dirfd(d.get()), &st) != 0 || st.st_dev != f->dev || st.st_ino != f->ino)
            return false;
        f->names.Clear();
        while (struct dirent* entry = readdir(d.get())) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                f->names.Add(name);
        }
        f->stale = false;
        ++reads;
        return true;
    }

    // On any failure f->watch stays -1 and Current falls back to the time stamp. Opening the
    // inotify descriptor is tried once until Clear or a fork resets noticesTried_.
    void Watch(const std::string& dir, Folder* f) {
        if (f->watch >= 0 || !noticesWanted_)
            return;
        if (!noticesTried_) {
            noticesTried_ = true;
            notices_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        }
        if (notices_ < 0)
            return;
        const int watch = inotify_add_watch(notices_, dir.c_str(), kNoticeMask);
        if (watch < 0)
            return;
        f->watch = watch;
        watched_[watch] = f;
    }

    // Applies every notice that has come.
    void Drain() {
        if (notices_ < 0)
            return;
        alignas(struct inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = read(notices_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            // The descriptor does not block, so an empty queue ends the loop here with EAGAIN.
            if (got <= 0)
                return;
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= got;) {
                const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
                // Events vary in length: a 16-byte header with len 16 puts the next one 32 bytes
                // on.
                at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
                Apply(*e);
            }
        }
    }

    void Apply(const struct inotify_event& e) {
        // Tested before the look-up because this event belongs to no watch. Any folder may have
        // lost notices, so all the watched ones are read again.
        if (e.mask & IN_Q_OVERFLOW) {
            for (auto& [watch, folder] : watched_)
                folder->stale = true;
            return;
        }
        auto it = watched_.find(e.wd);
        // Events still queued for a watch already given up end here.
        if (it == watched_.end())
            return;
        Folder* f = it->second;
        // The kernel has ended the watch. With watch at -1 and stale set, the next Current reads
        // the folder and tries to watch it anew.
        if (e.mask & IN_IGNORED) {
            f->watch = -1;
            f->stale = true;
            watched_.erase(it);
            return;
        }
        if (e.mask & IN_DELETE_SELF) {
            f->stale = true;
            return;
        }
        if (e.len == 0)
            return;
        const std::string name = e.name;  // padded with zero bytes
        if (e.mask & (IN_CREATE | IN_MOVED_TO))
            f->names.Add(name);
        else if (e.mask & (IN_DELETE | IN_MOVED_FROM))
            f->names.Remove(name);
    }

    // Destroys *f, so the watch is taken down first and the caller must not use f afterwards.
    void Forget(Folder* f) {
        if (f->watch >= 0) {
            inotify_rm_watch(notices_, f->watch);
            watched_.erase(f->watch);
        }
        folders_.erase(FolderKey{f->dev, f->ino});
    }

    // Current stamps the folder it returns and passes it as keep. With 49 folders held, the lowest
    // `used` among the other 48 goes.
    void Evict(const Folder* keep) {
        while (folders_.size() > kMaxFolders) {
            auto oldest = folders_.end();
            for (auto it = folders_.begin(); it != folders_.end(); ++it) {
                if (it->second.get() != keep &&
                    (oldest == folders_.end() || it->second->used < oldest->second->used))
                    oldest = it;
            }
            Forget(oldest->second.get());
        }
    }

    std::map<FolderKey, std::unique_ptr<Folder>> folders_;
    std::unordered_map<int, Folder*> watched_;
    int notices_ = -1;
    bool noticesTried_ = false;
    bool noticesWanted_ = true;
    bool hostBytes_ = false;
    uint64_t clock_ = 0;
};

FolderCache& FolderCache::Cache() {
    static FolderCache* cache = new FolderCache;  // never destroyed: used until exit
    return *cache;
}

FolderCache& Cache() {
    return FolderCache::Cache();
}

}  // namespace

std::string FindInFolder(const std::string& dir, std::string_view name) {
    FolderCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    Folder* f = cache.Current(dir);
    if (f == nullptr)
        return {};
    const std::string* host = f->names.Find(name);
    // Copied while the lock is held, since host points into the listing.
    return host != nullptr ? *host : std::string();
}

ProgramName NameInFolder(const std::string& dir, const std::string& hostName) {
    ProgramName result;
    const ShownName shown = ShowHostName(hostName);
    {
        FolderCache& cache = Cache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        Folder* f = cache.Current(dir);
        if (f != nullptr && f->names.Contains(hostName)) {
            result.name = f->names.DosName(hostName);
            // Compared before the name is replaced: when the listing's name equals the folded
            // text, no alias was needed and the entry's own spelling is given instead.
            result.own = shown.plain && result.name == FoldName(shown.text);
            if (result.own)
                result.name = shown.text;
            result.reaches = true;
            return result;
        }
    }
    // Reached when the directory cannot be read or its listing lacks the entry. "README", which
    // folds to itself, counts as reaching; "Readme" does not.
    result.own = shown.plain;
    result.name = shown.plain ? shown.text : AliasCandidate(hostName);
    result.reaches = shown.plain && FoldName(shown.text) == shown.text;
    return result;
}

bool ListFolder(const std::string& dir, std::vector<FolderEntry>* entries) {
    FolderCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    Folder* f = cache.Current(dir, /*fresh=*/true);
    if (f == nullptr)
        return false;
    entries->clear();
    entries->reserve(f->names.Size());
    f->names.ForEach([&](const std::string& host, const std::string& dos) {
        entries->push_back({host, dos});
    });
    return true;
}

// Call it after the change, once for each path touched, so twice for a rename. A path with no
// slash or with a trailing one is ignored.
void NoteFolderChange(const std::string& hostPath) {
    const size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos || slash + 1 == hostPath.size())
        return;
    // "/a/b" gives "/a", and "/b" gives "/".
    const std::string dir = slash == 0 ? "/" : hostPath.substr(0, slash);
    FolderCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    Folder* f = cache.Kept(dir);
    if (f == nullptr || f->watch >= 0)
        return;  // not kept, or its notices tell
    const std::string name = hostPath.substr(slash + 1);
    struct stat st;
    // What is on disk now decides between adding and removing. lstat makes a dangling symbolic
    // link count as an entry.
    if (lstat(hostPath.c_str(), &st) == 0)
        f->names.Add(name);
    else
        f->names.Remove(name);
    f->changed = true;
}

void ForgetFolders() {
    FolderCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.Clear();
}

namespace testing {

size_t FolderReads() {
    FolderCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.reads;
}

void SetFolderNotices(bool on) {
    FolderCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.SetNotices(on);
}

}  // namespace testing

}  // namespace zplatform
