// The DOS-style names of a folder's entries: the alias rule, case siblings,
// collisions, and names that come out the same whatever order the entries
// came and went in.
#include "kernel/aliases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "kernel/charset.h"

namespace {

using zplatform::FolderNames;

// Two names of the same base and extension whose tags are equal (found by
// trying collide?0.cut, collide?1.cut, ... with the rule's hash).
const char kCollidingA[] = "collide?1983.cut";
const char kCollidingB[] = "collide?58.cut";

// The DOS-style name of every entry.
std::map<std::string, std::string> Names(const FolderNames& names) {
    std::map<std::string, std::string> out;
    names.ForEach([&](const std::string& host, const std::string& dos) { out[host] = dos; });
    return out;
}

std::map<std::string, std::string> NamesOf(const std::vector<std::string>& hosts) {
    FolderNames names;
    for (const std::string& h : hosts)
        names.Add(h);
    return Names(names);
}

// Every entry's name is its own: no two entries share one (the names are
// upper-case, so this is without regard to case too), each leads back to
// its entry, and each is a name the programs can type.
::testing::AssertionResult EachNameLeadsToItsEntry(const FolderNames& names) {
    std::set<std::string> seen;
    auto result = ::testing::AssertionSuccess();
    bool ok = true;
    names.ForEach([&](const std::string& host, const std::string& dos) {
        const std::string* found = names.Find(dos);
        const std::string lower = [&] {
            std::string l = dos;
            for (char& c : l)
                c = static_cast<char>(zplatform::AnsiLowerChar(static_cast<unsigned char>(c)));
            return l;
        }();
        if (!seen.insert(dos).second || found == nullptr || *found != host ||
            names.Find(lower) != found || dos.empty() || dos.size() > 127 ||
            dos.find_first_of("?*\\/\n\t") != std::string::npos) {
            if (ok)
                result = ::testing::AssertionFailure();
            ok = false;
            result << "'" << dos << "' of '" << host << "'; ";
        }
    });
    return result;
}

TEST(AliasRule, CandidatesComeFromTheRealNameAlone) {
    const struct {
        const char* host;
        const char* alias;
    } cases[] = {
        {"hello.cut", "HELLO~3A7522.CUT"},
        {"Hello.Cut", "HELLO~F53FC4.CUT"},
        {"\xD0\x98\xD0\xB7\xD0\xBE\xD0\xB1\xD1\x80\xD0\xB0\xD0\xB6\xD0\xB5\xD0\xBD\xD0\xB8\xD1\x8F",
         "______~BFA5E4"},  // Изображения: every letter one the set lacks
        {"\xCE\x95\xCE\xB9\xCE\xBA\xCF\x8C\xCE\xBD\xCE\xB5\xCF\x82", "______~CABDAD"},  // Εικόνες
        {"\xE6\x97\xA5\xE6\x9C\xAC.cut", "__~25D2B7.CUT"},  // 日本.cut
        {"a?b*c.cut", "A_B_C~D259C8.CUT"},
        {"new\nline.cut", "NEW_LI~565620.CUT"},
        {"tab\there.cut", "TAB_HE~143287.CUT"},
        {"back\\slash.cut", "BACK_S~41365B.CUT"},
        {"caf\xE9.cut", "CAF_~4D53E8.CUT"},  // a byte that is not UTF-8
        {"my photo.jpeg.cut", "MYPHOT~7F5204.CUT"},
        {".hidden", "HIDDEN~C6E080"},
        {"\xC3\x84rger.cutfile", "\xC4RGER~46ED29.CUT"},  // Ärger: in the set, upper-cased
        {"x.c d", "X~7C791C.CD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(zplatform::AliasCandidate(c.host), c.alias);
    }
}

TEST(AliasRule, WhichNamesTheNameSpaceHoldsAsTheyAre) {
    const struct {
        std::string host;
        bool plain;
    } cases[] = {
        {"photo.cut", true},
        {"\xC3\x9Cn\xC3\xAF"
         "code.cut",
         true},
        {"my pic [1].cut", true},
        {std::string(127, 'a'), true},
        {std::string(128, 'a'), false},
        {"\xE6\x97\xA5.cut", false},
        {"caf\xE9.cut", false},
        {"a?b.cut", false},
        {"a*b.cut", false},
        {"a\\b.cut", false},
        {"a\nb.cut", false},
        {"a\tb.cut", false},
        {"a\x7F"
         "b",
         false},
        {"d:x.cut", false},  // it would read as a drive
        {"1:x.cut", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(zplatform::ShowHostName(c.host).plain, c.plain);
    }
}

TEST(FolderNamesTest, SiblingsDifferingInCaseEachGetANameOfTheirOwn) {
    const struct {
        std::vector<std::string> hosts;
        std::map<std::string, std::string> names;
        const char* typed;      // a name typed, as no entry's exact name
        const char* typedFind;  // the entry it finds (null: none)
    } cases[] = {
        {{"photo.cut"}, {{"photo.cut", "PHOTO.CUT"}}, "Photo.Cut", "photo.cut"},
        // The one already upper-case keeps its name; the other is reached
        // by its alias only.
        {{"photo.cut", "PHOTO.CUT"},
         {{"photo.cut", "PHOTO~33A194.CUT"}, {"PHOTO.CUT", "PHOTO.CUT"}},
         "photo.cut",
         "PHOTO.CUT"},
        // None is upper-case: both have aliases; the name without one finds
        // the first in byte order, in every run.
        {{"hello.cut", "Hello.Cut"},
         {{"hello.cut", "HELLO~3A7522.CUT"}, {"Hello.Cut", "HELLO~F53FC4.CUT"}},
         "HELLO.CUT",
         "Hello.Cut"},
        // A real name that is another entry's candidate keeps it.
        {{"\xE6\x97\xA5\xE6\x9C\xAC.cut", "__~25D2B7.CUT"},
         {{"\xE6\x97\xA5\xE6\x9C\xAC.cut", "__~25D2B71.CUT"}, {"__~25D2B7.CUT", "__~25D2B7.CUT"}},
         "__~25d2b7.cut",
         "__~25D2B7.CUT"},
        // Two names whose candidates are the same are numbered in byte order.
        {{kCollidingB, kCollidingA},
         {{kCollidingA, "COLLID~2D74641.CUT"}, {kCollidingB, "COLLID~2D74642.CUT"}},
         "COLLID~2D7464.CUT",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hosts.front());
        FolderNames names;
        for (const std::string& h : c.hosts)
            names.Add(h);
        EXPECT_EQ(Names(names), c.names);
        const std::string* found = names.Find(c.typed);
        if (c.typedFind == nullptr) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, c.typedFind);
        }
        EXPECT_TRUE(EachNameLeadsToItsEntry(names));
    }
}

TEST(FolderNamesTest, AnEntryThatGoesGivesItsNameBack) {
    FolderNames names;
    for (const char* h : {"photo.cut", "PHOTO.CUT", kCollidingA, kCollidingB, "__~25D2B7.CUT",
                          "\xE6\x97\xA5\xE6\x9C\xAC.cut"})
        names.Add(h);
    names.Remove("PHOTO.CUT");
    EXPECT_EQ(names.DosName("photo.cut"), "PHOTO.CUT");  // alone again: its own name
    names.Remove(kCollidingA);
    EXPECT_EQ(names.DosName(kCollidingB), "COLLID~2D7464.CUT");
    names.Remove("__~25D2B7.CUT");
    EXPECT_EQ(names.DosName("\xE6\x97\xA5\xE6\x9C\xAC.cut"), "__~25D2B7.CUT");
    names.Remove("no such entry");
    EXPECT_EQ(names.Size(), 3u);
    EXPECT_EQ(names.DosName("PHOTO.CUT"), "");
    EXPECT_EQ(names.Find("PHOTO~33A194.CUT"), nullptr);
    EXPECT_TRUE(EachNameLeadsToItsEntry(names));
}

// Entries added and removed in any order end with the names a folder of
// the same entries read afresh has: what two processes, or two runs, see.
TEST(FolderNamesTest, NamesDependOnTheEntriesNotOnTheirOrder) {
    const std::vector<std::string> pool = {
        "photo.cut",
        "PHOTO.CUT",
        "Photo.cut",
        "hello.cut",
        "Hello.Cut",
        kCollidingA,
        kCollidingB,
        "COLLID~2D7464.CUT",
        "COLLID~2D74641.CUT",
        "\xE6\x97\xA5\xE6\x9C\xAC.cut",
        "__~25D2B7.CUT",
        "__~25D2B71.CUT",
        "a?b.cut",
        "A?B.CUT",
        "new\nline.cut",
        "caf\xE9.cut",
        std::string(130, 'x'),
        "PHOTO~33A194.CUT",
    };
    std::mt19937 random(14);
    for (int round = 0; round < 300; ++round) {
        FolderNames names;
        std::set<std::string> present;
        for (int step = 0; step < 40; ++step) {
            const std::string& h = pool[random() % pool.size()];
            if (random() % 3 == 0) {
                names.Remove(h);
                present.erase(h);
            } else {
                names.Add(h);
                present.insert(h);
            }
        }
        ASSERT_EQ(Names(names), NamesOf({present.begin(), present.end()})) << "round " << round;
        ASSERT_TRUE(EachNameLeadsToItsEntry(names)) << "round " << round;
    }
}

}  // namespace
