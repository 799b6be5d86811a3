// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target for the settings file. The input is the file as found on disk. For every input:
//   every getter reads it without failing, and setting one key then
//   - reads back the value just set,
//   - keeps every other key of a file that holds a JSON object, with its value unchanged,
//   - leaves a file that a second settings object reads the same way.
// Any difference aborts.

#include "fuzz_scratch.h"
#include "platform/settings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using namespace tamsel;
using nlohmann::json;

namespace {

[[noreturn]] void fail(const char* what, const std::string& key)
{
    std::fprintf(stderr, "settings file: %s (key \"%s\")\n", what, key.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto folder = fuzz::freshFolder("settings-file");
    const auto file = folder / "settings.json";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary) << bytes;

    const json before = json::parse(bytes, nullptr, false);
    platform::Settings settings(file);
    for (const char* key : {"AppleInterfaceStyle", "twillioDelay", "twillioNotifications", "twilioSID"}) {
        (void)settings.getString(key);
        (void)settings.getBool(key);
        (void)settings.getInt(key);
        (void)settings.getDouble(key);
        (void)settings.contains(key);
    }
    if (before.is_object())
        for (const auto& [key, value] : before.items())
            if (value.is_string() && settings.getString(key) != value.get<std::string>())
                fail("a text value reads differently", key);

    const std::string setKey = "fuzz.key";
    const std::string setValue = "set \xE2\x9C\x93";
    if (!settings.setString(setKey, setValue))
        fail("setting a key failed", setKey);
    if (settings.getString(setKey) != setValue)
        fail("the value just set reads differently", setKey);

    std::ifstream in(file, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const json written = json::parse(after, nullptr, false);
    if (!written.is_object())
        fail("the file written is no JSON object", setKey);
    if (before.is_object())
        for (const auto& [key, value] : before.items())
            if (key != setKey && (!written.contains(key) || written[key] != value))
                fail("another key was lost or changed", key);

    platform::Settings again(file);
    if (again.getString(setKey) != setValue)
        fail("a second reader sees another value", setKey);
    return 0;
}
