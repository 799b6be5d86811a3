// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for what reaches the contact store from outside: the database file as found on disk,
// and the names and numbers typed into the contact screens.
//
// The first byte chooses. Even: the rest is the store's file. The store either refuses it, leaving
// the file byte for byte as it was, or opens it, and then a contact saved into it reads back.
// Odd: the rest is lines, taken in pairs as a name and a number ("-" alone for an absent value);
// they are saved as contacts, the first is renamed and the second removed in a second save, and a
// fresh screen then reads exactly that list. Any difference aborts.

#include "contacts/contact_store.h"
#include "fuzz_scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace tamsel;
using namespace tamsel::contacts;

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "contact store: %s\n", what);
    std::abort();
}

std::string readAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

ManagedObjectContext openStore(const fs::path& file, Entity entity = Entity::Clients)
{
    // No waiting: nothing else holds the scratch file.
    return ManagedObjectContext(std::make_shared<PersistentContainer>(file, std::chrono::milliseconds(0)), entity);
}

void storeFile(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
    auto clients = openStore(file);
    if (!clients.container()->isLoaded()) {
        if (readAll(file) != bytes || fs::exists(file.string() + "-wal"))
            fail("a refused file was changed");
        return;
    }
    const std::size_t before = clients.objects().size();
    clients.insert({0, "Fuzz \xC3\xA9", "+1 555"});
    // A file may hold constraints of its own that refuse the record; the store must then say why.
    if (!clients.save()) {
        if (clients.lastError().empty())
            fail("a failed save gives no reason");
        return;
    }
    auto again = openStore(file);
    if (again.objects().size() != before + 1 || again.objects().back().name != "Fuzz \xC3\xA9" ||
        again.objects().back().phoneNo != "+1 555")
        fail("the saved contact reads back differently");
    (void)openStore(file, Entity::TeamMembers).objects();
}

std::optional<std::string> valueOf(const std::string& line)
{
    if (line == "-")
        return std::nullopt;
    return line;
}

void typedContacts(const fs::path& file, const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    lines.push_back(text.substr(begin));

    std::vector<Contact> expected;
    {
        auto ctx = openStore(file);
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
            ctx.insert({0, valueOf(lines[i]), valueOf(lines[i + 1])});
            expected.push_back({0, valueOf(lines[i]), valueOf(lines[i + 1])});
        }
        if (!ctx.save())
            fail("typed contacts could not be saved");
        if (!expected.empty()) {
            std::optional<std::string> renamed = expected[0].name.value_or("") + "\xE2\x80\x8B" + "2";
            ctx.setName(0, renamed);
            expected[0].name = renamed;
        }
        if (expected.size() > 1) {
            ctx.remove({1});
            expected.erase(expected.begin() + 1);
        }
        if (!ctx.save())
            fail("the edits could not be saved");
    }
    auto fresh = openStore(file);
    if (fresh.objects().size() != expected.size())
        fail("a fresh screen reads another number of contacts");
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (fresh.objects()[i].name != expected[i].name || fresh.objects()[i].phoneNo != expected[i].phoneNo)
            fail("a contact reads back differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const fs::path file = fuzz::freshFolder("contact-store") / "contacts.sqlite";
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) == 0)
        storeFile(file, rest);
    else
        typedContacts(file, rest);
    return 0;
}
