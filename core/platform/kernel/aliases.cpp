// The DOS-style names of a folder's entries: plain names, case siblings and
// aliases, kept up to date entry by entry.
#include "aliases.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "charset.h"

namespace zplatform {
namespace {

// The longest plain name: what a 128-byte name buffer holds.
constexpr size_t kLongestPlainName = 127;
constexpr size_t kBaseLength = 6;
constexpr size_t kExtensionLength = 3;
constexpr int kTagDigits = 6;

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A character that no DOS-style name may hold: it is a wildcard, a
// separator or a control character.
bool Forbidden(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '*' || c == '?' || c == '\\' || c == '/';
}

bool PlainText(const std::string& text) {
    if (text.empty() || text.size() > kLongestPlainName || text == "." || text == "..")
        return false;
    if (text.size() >= 2 && text[1] == ':' && IsAsciiLetter(text[0]))
        return false;  // it would read as a drive
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return Forbidden(static_cast<unsigned char>(c)); });
}

// A character of a name as it goes into an alias: upper-cased, '_' for one
// that cannot stand in a name, 0 for one that is dropped. With names as the
// host's bytes, a byte beyond ASCII is part of a character of the host's,
// which an alias does not split: it becomes '_'.
char AliasCharacter(unsigned char c) {
    if (c == ' ' || c == '.')
        return 0;
    if (Forbidden(c) || c == ':' || c == '"' || c == '<' || c == '>' || c == '|' ||
        (c >= 0x80 && NamesAreHostBytes()))
        return '_';
    return static_cast<char>(AnsiUpperChar(c));
}

std::string AliasPart(std::string_view text, size_t longest) {
    std::string part;
    for (char c : text) {
        if (part.size() == longest)
            break;
        if (char a = AliasCharacter(static_cast<unsigned char>(c)))
            part += a;
    }
    return part;
}

// 64-bit FNV-1a of the bytes, folded to 24 bits.
uint32_t Tag(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return static_cast<uint32_t>((h ^ (h >> 24) ^ (h >> 48)) & 0xFFFFFF);
}

bool IsUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The candidate that an alias of this shape comes from (BASE~TAG.EXT for
// BASE~TAGn.EXT), or empty when the key has no alias's shape.
std::string CandidateOfShape(const std::string& key) {
    const size_t dot = key.find('.');
    if (dot != std::string::npos && key.find('.', dot + 1) != std::string::npos)
        return {};
    const std::string head = key.substr(0, dot);
    const size_t tilde = head.rfind('~');
    if (tilde == std::string::npos || head.size() - tilde - 1 < kTagDigits)
        return {};
    const size_t tagEnd = tilde + 1 + kTagDigits;
    for (size_t i = tilde + 1; i < head.size(); ++i) {
        const char c = head[i];
        if (i < tagEnd ? !IsUpperHex(c) : !(c >= '0' && c <= '9'))
            return {};
    }
    return head.substr(0, tagEnd) + (dot == std::string::npos ? "" : key.substr(dot));
}

bool ByteOrder(const std::string* a, const std::string* b) {
    return *a < *b;
}

}  // namespace

ShownName ShowHostName(std::string_view hostName) {
    ShownName shown;
    bool whole = true;
    if (NamesAreHostBytes())
        shown.text.assign(hostName);
    else
        whole = AnsiFromUtf8(hostName, &shown.text);
    shown.plain = whole && PlainText(shown.text);
    return shown;
}

std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = static_cast<char>(AnsiUpperChar(static_cast<unsigned char>(c)));
    return folded;
}

std::string AliasCandidate(std::string_view hostName) {
    const std::string shown = NameOfHostName(hostName);
    const size_t dot = shown.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string_view text(shown);
    std::string alias = AliasPart(hasExtension ? text.substr(0, dot) : text, kBaseLength);
    char tag[16];
    std::snprintf(tag, sizeof tag, "~%06X", static_cast<unsigned>(Tag(hostName)));
    alias += tag;
    if (hasExtension) {
        const std::string extension = AliasPart(text.substr(dot + 1), kExtensionLength);
        if (!extension.empty())
            alias += "." + extension;
    }
    return alias;
}

// ---------------------------------------------------------------------------

void FolderNames::Clear() {
    aliasGroups_.clear();
    keys_.clear();
    entries_.clear();
}

void FolderNames::Add(const std::string& hostName) {
    auto [it, inserted] = entries_.try_emplace(hostName);
    if (!inserted)
        return;
    const std::string* host = &it->first;
    const ShownName shown = ShowHostName(hostName);
    it->second.plain = shown.plain;
    if (shown.plain)
        JoinFold(host, FoldName(shown.text));
    else
        JoinAliases(host);
}

void FolderNames::Remove(const std::string& hostName) {
    auto it = entries_.find(hostName);
    if (it == entries_.end())
        return;
    const std::string* host = &it->first;
    if (it->second.needsAlias)
        LeaveAliases(host);
    if (it->second.plain)
        LeaveFold(host, FoldName(ShowHostName(hostName).text));
    entries_.erase(it);
}

const std::string* FolderNames::Find(std::string_view name) const {
    auto it = keys_.find(FoldName(name));
    if (it == keys_.end())
        return nullptr;
    const Slot& slot = it->second;
    if (slot.owner != nullptr || !slot.siblings)
        return slot.owner;
    return *std::min_element(slot.siblings->begin(), slot.siblings->end(), ByteOrder);
}

std::string FolderNames::DosName(const std::string& hostName) const {
    auto it = entries_.find(hostName);
    if (it == entries_.end())
        return {};
    if (it->second.alias)
        return *it->second.alias;
    return FoldName(ShowHostName(hostName).text);
}

// A plain entry comes: alone it is known by its name; a sibling makes the
// group settle; an alias that held the key moves to another.
void FolderNames::JoinFold(const std::string* host, const std::string& fold) {
    auto [it, inserted] = keys_.try_emplace(fold);
    Slot& slot = it->second;
    if (inserted) {
        slot.fold = true;
        slot.owner = host;
        return;
    }
    if (!slot.fold) {
        const std::string* displaced = slot.owner;
        slot.fold = true;
        slot.owner = host;
        entries_.at(*displaced).alias.reset();
        SettleAliases(AliasCandidate(*displaced));
        return;
    }
    if (!slot.siblings) {
        slot.siblings = std::make_unique<std::vector<const std::string*>>();
        slot.siblings->push_back(slot.owner);
    }
    slot.siblings->push_back(host);
    SettleFold(fold);
}

void FolderNames::LeaveFold(const std::string* host, const std::string& fold) {
    auto it = keys_.find(fold);
    if (it == keys_.end() || !it->second.fold)
        return;
    Slot& slot = it->second;
    if (!slot.siblings) {
        if (slot.owner == host) {
            keys_.erase(it);
            KeyFreed(fold);
        }
        return;
    }
    std::vector<const std::string*>& siblings = *slot.siblings;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), host), siblings.end());
    SettleFold(fold);
}

// Of several siblings the one already upper-case is known by the key and
// the others have aliases; a sibling left alone is known by it again.
void FolderNames::SettleFold(const std::string& fold) {
    Slot& slot = keys_.at(fold);
    if (slot.siblings->size() == 1) {
        const std::string* alone = slot.siblings->front();
        slot.siblings.reset();
        slot.owner = alone;
        if (entries_.at(*alone).needsAlias)
            LeaveAliases(alone);
        return;
    }
    const std::vector<const std::string*> members = *slot.siblings;
    const std::string* upper = nullptr;
    for (const std::string* m : members) {
        if (ShowHostName(*m).text == fold)
            upper = m;
    }
    slot.owner = upper;
    for (const std::string* m : members) {
        const bool aliased = entries_.at(*m).needsAlias;
        if (m == upper && aliased)
            LeaveAliases(m);
        else if (m != upper && !aliased)
            JoinAliases(m);
    }
}

void FolderNames::JoinAliases(const std::string* host) {
    entries_.at(*host).needsAlias = true;
    const std::string candidate = AliasCandidate(*host);
    aliasGroups_[candidate].push_back(host);
    SettleAliases(candidate);
}

void FolderNames::LeaveAliases(const std::string* host) {
    entries_.at(*host).needsAlias = false;
    DropAlias(host);
    const std::string candidate = AliasCandidate(*host);
    auto it = aliasGroups_.find(candidate);
    if (it == aliasGroups_.end())
        return;
    std::vector<const std::string*>& group = it->second;
    group.erase(std::remove(group.begin(), group.end(), host), group.end());
    if (group.empty())
        aliasGroups_.erase(it);
    else
        SettleAliases(candidate);
}

void FolderNames::DropAlias(const std::string* host) {
    Info& info = entries_.at(*host);
    if (!info.alias)
        return;
    auto it = keys_.find(*info.alias);
    if (it != keys_.end() && !it->second.fold && it->second.owner == host)
        keys_.erase(it);
    info.alias.reset();
}

// Gives every entry that wants `candidate` its alias, afresh: the candidate
// itself for one alone whose candidate is free, else numbered in the byte
// order of their names.
void FolderNames::SettleAliases(const std::string& candidate) {
    auto it = aliasGroups_.find(candidate);
    if (it == aliasGroups_.end())
        return;
    std::vector<const std::string*> members = it->second;
    std::sort(members.begin(), members.end(), ByteOrder);
    for (const std::string* m : members)
        DropAlias(m);
    auto assign = [this](const std::string* host, const std::string& alias) {
        Slot& slot = keys_[alias];
        slot.owner = host;
        entries_.at(*host).alias = std::make_unique<std::string>(alias);
    };
    if (members.size() == 1 && keys_.count(candidate) == 0) {
        assign(members.front(), candidate);
        return;
    }
    const size_t dot = candidate.find('.');
    const std::string head = candidate.substr(0, dot);
    const std::string tail = dot == std::string::npos ? "" : candidate.substr(dot);
    unsigned n = 1;
    for (const std::string* m : members) {
        std::string alias;
        do {
            alias = head + std::to_string(n++) + tail;
        } while (keys_.count(alias) != 0);
        assign(m, alias);
    }
}

// A plain entry's key is free again: entries that skipped it may take it.
void FolderNames::KeyFreed(const std::string& key) {
    const std::string candidate = CandidateOfShape(key);
    if (!candidate.empty())
        SettleAliases(candidate);
}

}  // namespace zplatform
