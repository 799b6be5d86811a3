// SPDX-License-Identifier: GPL-3.0-or-later
// tamsel-cli contacts list|add|remove|edit: the client and team member lists for scripts, through
// the same store, contexts and all-or-nothing save as the windows.

#include "cli/command.h"
#include "contacts/contact_store.h"
#include "platform/shared_library.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>
#include <ostream>

namespace {

using namespace tamsel::cli;
using tamsel::contacts::Contact;
using tamsel::contacts::Entity;
using tamsel::contacts::ManagedObjectContext;
using tamsel::contacts::PersistentContainer;

// Runs four subcommands, each opening a store context, working on its rows and printing plain
// output. Ids from the command line pass through parseId() and then rowOf(), which gives the row
// number that the context's edit calls take. Changes stay in the context until save() succeeds,
// and a failure on the way leaves as an exception before a result is printed. The objects at the
// end tie the functions to their command names; they are built in the order written, so the option
// and the details text they use must stand above them.
const Option kTeamOption{"team", "", "Team members instead of clients"};

Entity entityOf(const Arguments& args)
{
    return args.has("team") ? Entity::TeamMembers : Entity::Clients;
}

const char* wordFor(Entity entity)
{
    return entity == Entity::Clients ? "client" : "team member";
}

/// Opens the store as a window does; a store that cannot be opened is an error here, since a
/// script must not go on as if the list were empty.
ManagedObjectContext openContext(Entity entity)
{
    // Required before the container is created, since opening the store is what needs the library.
    tamsel::platform::requireLibrary(tamsel::platform::Library::Sqlite, tamsel::contacts::kContactStoreFeature);
    ManagedObjectContext ctx(std::make_shared<PersistentContainer>(), entity);
    if (!ctx.container()->isLoaded())
        throw CommandError("the contact store " + ctx.container()->file().string() +
                           " could not be opened: " + ctx.container()->loadError() + " (the file was left as it is)");
    return ctx;
}

void save(ManagedObjectContext& ctx)
{
    if (!ctx.save())
        throw CommandError("the changes could not be saved: " + ctx.lastError());
}

/// An empty value means "no name" or "no number", as clearing a cell does on the screens.
std::optional<std::string> attribute(const Arguments& args, std::string_view option)
{
    // An option that was not given also ends up as no value, so a caller that must tell "not
    // given" from "given empty" has to ask args.has() first, as contactsEdit() does.
    auto value = args.value(option);
    if (value && value->empty())
        return std::nullopt;
    return value;
}

// Takes the whole text or nothing: "12" gives 12, while "12a" stops at the "a" and is refused
// because the end was not reached. Empty text and numbers too large for 64 bits come back as an
// error code, and "0" and "-5" parse but fail the check for a positive id.
std::int64_t parseId(const std::string& text)
{
    std::int64_t id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (ec != std::errc() || end != text.data() + text.size() || id <= 0)
        throw UsageError("not a contact id: \"" + text + "\"");
    return id;
}

// The result is a position in ctx.objects(), not an id, so it holds only as long as the rows
// before it stay in place.
std::size_t rowOf(const ManagedObjectContext& ctx, std::int64_t id)
{
    const auto& objects = ctx.objects();
    for (std::size_t row = 0; row < objects.size(); ++row)
        if (objects[row].id == id)
            return row;
    throw CommandError("no " + std::string(wordFor(ctx.entity())) + " with id " + std::to_string(id));
}

// Keeps one record per line in the tab-separated listing whatever the texts hold.
std::string escaped(const std::optional<std::string>& text)
{
    std::string out;
    for (char c : text.value_or("")) {
        switch (c) {
        // The backslash is escaped too, so that a text holding a real backslash and "t" cannot be
        // mistaken for an escaped tab.
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

nlohmann::json toJson(const Contact& c)
{
    nlohmann::json j;
    j["id"] = c.id;
    // All three keys are written for each contact; an absent value is null here, while the
    // tab-separated listing shows it as an empty field.
    j["name"] = c.name ? nlohmann::json(*c.name) : nlohmann::json(nullptr);
    j["phoneNo"] = c.phoneNo ? nlohmann::json(*c.phoneNo) : nlohmann::json(nullptr);
    return j;
}

int contactsList(Context& ctx)
{
    auto context = openContext(entityOf(ctx.args));
    if (ctx.args.has("json")) {
        // Made as an array from the start, so an empty list prints [] and not null.
        auto list = nlohmann::json::array();
        for (const auto& c : context.objects())
            list.push_back(toJson(c));
        // Bytes that are not valid UTF-8 are replaced; the library's default handler would throw
        // and the listing would be lost.
        ctx.out << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        return kExitOk;
    }
    for (const auto& c : context.objects())
        ctx.out << c.id << '\t' << escaped(c.name) << '\t' << escaped(c.phoneNo) << '\n';
    return kExitOk;
}

int contactsAdd(Context& ctx)
{
    auto context = openContext(entityOf(ctx.args));
    // The contact goes in with id 0, and the id to print is read from the same row after the save.
    const std::size_t row = context.insert(Contact{0, attribute(ctx.args, "name"), attribute(ctx.args, "phone")});
    save(context);
    ctx.out << context.objects()[row].id << '\n';
    return kExitOk;
}

int contactsRemove(Context& ctx)
{
    auto context = openContext(entityOf(ctx.args));
    std::vector<std::size_t> rows;
    // All ids are turned into rows before the first removal, so a bad id stops the command with
    // the list untouched and no row number shifts in between.
    for (const auto& text : ctx.args.positionals())
        rows.push_back(rowOf(context, parseId(text)));
    context.remove(rows);
    save(context);
    return kExitOk;
}

int contactsEdit(Context& ctx)
{
    if (!ctx.args.has("name") && !ctx.args.has("phone"))
        throw UsageError("nothing to change: give --name, --phone or both");
    auto context = openContext(entityOf(ctx.args));
    // front() relies on minPositionals = 1 in the registration of this command.
    const std::size_t row = rowOf(context, parseId(ctx.args.positionals().front()));
    if (ctx.args.has("name"))
        context.setName(row, attribute(ctx.args, "name"));
    // Only a given option touches its field: --phone "" clears the number and leaves the name
    // alone.
    if (ctx.args.has("phone"))
        context.setPhoneNo(row, attribute(ctx.args, "phone"));
    save(context);
    return kExitOk;
}

const std::string kStoreDetails = "The contacts live in $XDG_DATA_HOME/tamsel/contacts.sqlite, the file the "
                                  "Clients and Team Members windows use. An empty value stores no name or no number.";

const Registration group{Group{"contacts", "Clients and team members"}};

const Registration list{Command{
    .group = "contacts",
    .name = "list",
    .summary = "List the clients (or team members): id, name and phone number, tab-separated",
    .options = {kTeamOption, {"json", "", "Print a JSON array of {id, name, phoneNo}; absent values are null"}},
    .details = kStoreDetails,
    .run = contactsList,
}};

const Registration add{Command{
    .group = "contacts",
    .name = "add",
    .summary = "Add a client (or team member) and print its id",
    .options = {{"name", "TEXT", "The contact's name"}, {"phone", "NUMBER", "The number messages go to"}, kTeamOption},
    .details = kStoreDetails,
    .run = contactsAdd,
}};

const Registration remove{Command{
    .group = "contacts",
    .name = "remove",
    .summary = "Remove clients (or team members) by id; nothing is removed if any id is unknown",
    .arguments = "ID...",
    .minPositionals = 1,
    .maxPositionals = std::numeric_limits<std::size_t>::max(),
    .options = {kTeamOption},
    .details = kStoreDetails,
    .run = contactsRemove,
}};

const Registration edit{Command{
    .group = "contacts",
    .name = "edit",
    .summary = "Change the name or phone number of a client (or team member)",
    .arguments = "ID",
    .minPositionals = 1,
    .maxPositionals = 1,
    .options = {{"name", "TEXT", "The new name"}, {"phone", "NUMBER", "The new number"}, kTeamOption},
    .details = kStoreDetails,
    .run = contactsEdit,
}};

} // namespace
