// The names a folder's entries have in the DOS-style name space.
//
// An entry is "plain" when the name space holds its name as it is: every
// character in the platform's 8-bit set, no wildcard, control character or
// '\', not read as a drive ("A:..."), at most 127 characters (what a name
// buffer holds). A plain entry is known by
// its name upper-cased, unless other plain entries differ from it only in
// case: of such siblings only the one whose name is upper-case already keeps
// its name, the others get aliases (the programs upper-case every name, so
// no other sibling could be reached).
//
// Every other entry gets an alias derived from its real name alone:
//     BASE~TAG.EXT
//  - BASE: up to 6 characters of the name before its last '.', upper-cased;
//    spaces and dots dropped, and a character that cannot stand in a name
//    ('?', '*', '\', ':', '/', '"', '<', '>', '|', a control character, or
//    one the 8-bit set lacks) becomes '_';
//  - TAG: 6 hexadecimal digits of a hash of the real name's bytes (64-bit
//    FNV-1a folded to 24 bits);
//  - EXT: up to 3 characters after the last '.', treated as BASE is; no
//    ".EXT" when there are none.
// The alias is that candidate whenever no other entry wants the same
// candidate and no plain entry is known by it. Otherwise each entry wanting
// the candidate, in the byte order of their real names, takes
// BASE~TAG1.EXT, BASE~TAG2.EXT, ... skipping any that a plain entry is known
// by. So an alias depends only on the real name, except in a collision of
// 24-bit tags among names of the same BASE and EXT; it never equals another
// entry's name or alias; and the names are the same whichever order the
// entries came in, so every process gives a folder the same names.
#ifndef ZENDRY_PLATFORM_KERNEL_ALIASES_H
#define ZENDRY_PLATFORM_KERNEL_ALIASES_H

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zplatform {

// A host name as the programs see it (in their set, see NameOfHostName),
// and whether the name space holds it as it is.
struct ShownName {
    std::string text;
    bool plain = false;
};
ShownName ShowHostName(std::string_view hostName);

// A name upper-cased in the platform's set: the key it is matched by.
std::string FoldName(std::string_view name);

// The alias a host name asks for, before any collision.
std::string AliasCandidate(std::string_view hostName);

// The entries of one folder by name, and the DOS-style name of each. Adding
// an entry that is there, or removing one that is not, changes nothing.
// Every change costs time in proportion to the entries it concerns (its
// case siblings, and those that want the same alias), not to the folder.
class FolderNames {
  public:
    void Add(const std::string& hostName);
    void Remove(const std::string& hostName);
    void Clear();
    bool Contains(const std::string& hostName) const { return entries_.count(hostName) != 0; }
    size_t Size() const { return entries_.size(); }

    // The host name of the entry that a DOS-style name stands for, compared
    // without regard to case: the entry known by it (by its name or its
    // alias), else the first in byte order of the case siblings that all
    // have aliases. Null when none does.
    const std::string* Find(std::string_view name) const;

    // The entry's DOS-style name: its alias, or its name upper-cased. Empty
    // for a name that is no entry.
    std::string DosName(const std::string& hostName) const;

    // Calls f(hostName, dosName) for every entry, in no particular order.
    template <class F>
    void ForEach(F&& f) const {
        for (const auto& [host, info] : entries_)
            f(host, info.alias ? *info.alias : FoldName(ShowHostName(host).text));
    }

  private:
    struct Info {
        bool plain = false;
        bool needsAlias = false;             // a member of an alias group
        std::unique_ptr<std::string> alias;  // set while it has one
    };
    // What a key stands for: a plain entry's name upper-cased (fold), with
    // its case siblings when there are several; or an alias.
    struct Slot {
        bool fold = false;
        const std::string* owner = nullptr;                         // the entry known by the key
        std::unique_ptr<std::vector<const std::string*>> siblings;  // fold only, 2 or more
    };

    void JoinFold(const std::string* host, const std::string& fold);
    void LeaveFold(const std::string* host, const std::string& fold);
    void SettleFold(const std::string& fold);
    void JoinAliases(const std::string* host);
    void LeaveAliases(const std::string* host);
    void SettleAliases(const std::string& candidate);
    void DropAlias(const std::string* host);
    void KeyFreed(const std::string& key);

    std::unordered_map<std::string, Info> entries_;
    std::unordered_map<std::string, Slot> keys_;
    std::unordered_map<std::string, std::vector<const std::string*>> aliasGroups_;
};

}  // namespace zplatform

#endif  // ZENDRY_PLATFORM_KERNEL_ALIASES_H
