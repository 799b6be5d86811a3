// SPDX-License-Identifier: GPL-3.0-or-later
#include "cloud/cloud_record.h"
#include "cloud/record_json.h"
#include "cloud_test_support.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

namespace tamsel::cloud {
namespace {

using testing::sampleTask;

// Checks the conversion between a task and a CloudRecord, and between a record's fields and JSON.
// The tests fill a record with fillTaskRecord, inspect or damage its typed fields, then read it
// back with readTaskRecord or take it through fieldsToJson and fieldsFromJson. The first flag of
// fillTaskRecord says whether the key is written, the second whether the colours come from the
// dark appearance; readTaskRecord takes the same appearance flag. The environment is reset before
// each test, and the parameterised suite inherits that reset.
class CloudRecordTest : public ::testing::Test
{
protected:
    void SetUp() override { tamsel::testing::resetEnvironment(); }
};

TEST_F(CloudRecordTest, WritesTwentyTypedFieldsAndReadsThemBack)
{
    task t = sampleTask("K-1", "Write report");
    t.hidden = true;
    CloudRecord r;
    fillTaskRecord(r, t, true, false);

    // std::get throws when the variant holds another type and at() when the field is absent, so
    // the lines below check presence and type along with the value.
    EXPECT_EQ(r.fields.size(), 20u);
    EXPECT_EQ(std::get<std::string>(r.fields.at("key")), "K-1");
    EXPECT_EQ(std::get<Timestamp>(r.fields.at("date")).at, t.date);
    EXPECT_EQ(std::get<Timestamp>(r.fields.at("due")).at, t.due);
    EXPECT_EQ(std::get<std::int64_t>(r.fields.at("hidden")), 1);
    EXPECT_EQ(std::get<std::int64_t>(r.fields.at("priority")), 2);
    EXPECT_EQ(std::get<std::string>(r.fields.at("desc")), "first line\nsecond line");
    EXPECT_DOUBLE_EQ(std::get<double>(r.fields.at("colorBlue")), 0.6);

    // The appearance flag matches the one used for writing, so the colours come back unconverted
    // and whole tasks can be compared.
    auto back = readTaskRecord(r, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t);
}

TEST_F(CloudRecordTest, AnUpdateLeavesTheKeyAlone)
{
    CloudRecord r;
    r.fields["key"] = std::string("ORIGINAL");
    fillTaskRecord(r, sampleTask("OTHER", "x"), false, false);
    EXPECT_EQ(std::get<std::string>(r.fields.at("key")), "ORIGINAL");

    // On a record that never had a key, an update must leave the field absent, not write an empty
    // one.
    CloudRecord fresh;
    fillTaskRecord(fresh, sampleTask("OTHER", "x"), false, false);
    EXPECT_EQ(fresh.field("key"), nullptr);
}

TEST_F(CloudRecordTest, StoresTheLightColourAndReadsTheDisplayColourOfTheAppearance)
{
    task t = sampleTask("K", "n");
    // Written as dark, each colour channel c is stored as 1 - c: 0.2 becomes 0.8, 0.4 becomes 0.6
    // and 0.6 becomes 0.4. Alpha is not inverted.
    t.color = {0.2, 0.4, 0.6, 1.0};
    CloudRecord r;
    fillTaskRecord(r, t, true, true);
    EXPECT_DOUBLE_EQ(std::get<double>(r.fields.at("colorRed")), 0.8);
    EXPECT_DOUBLE_EQ(std::get<double>(r.fields.at("colorGreen")), 0.6);
    EXPECT_DOUBLE_EQ(std::get<double>(r.fields.at("colorBlue")), 0.4);
    EXPECT_DOUBLE_EQ(std::get<double>(r.fields.at("colorAlpha")), 1.0);

    // Reading as dark inverts a second time, 1 - 0.8 = 0.2. The two subtractions can round, hence
    // the tolerance.
    auto dark = readTaskRecord(r, true);
    ASSERT_TRUE(dark);
    EXPECT_NEAR(dark->color.red, 0.2, 1e-12);
    EXPECT_NEAR(dark->color.green, 0.4, 1e-12);
    EXPECT_NEAR(dark->color.blue, 0.6, 1e-12);

    auto light = readTaskRecord(r, false);
    ASSERT_TRUE(light);
    EXPECT_NEAR(light->color.red, 0.8, 1e-12);
    EXPECT_NEAR(light->color.green, 0.6, 1e-12);
    EXPECT_NEAR(light->color.blue, 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(light->color.alpha, 1.0);
}

struct BrokenRecordCase
{
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits or underscores.
    const char* name;
    const char* field;
    bool remove;          ///< leave the field out, else give it a value of the wrong type
    const char* expected; ///< part of the reason
};

class UnreadableRecordTest : public CloudRecordTest, public ::testing::WithParamInterface<BrokenRecordCase>
{
};

TEST_P(UnreadableRecordTest, IsRefusedWithTheReason)
{
    const auto& c = GetParam();
    CloudRecord r;
    fillTaskRecord(r, sampleTask("K", "n"), true, false);
    // Only one field of a readable record is damaged, so the refusal has one cause. The
    // replacement is text, so it is a wrong type only for fields that are not strings, such as
    // date or colorRed.
    if (c.remove)
        r.fields.erase(c.field);
    else
        r.fields[c.field] = std::string("not the right type");
    std::string why;
    EXPECT_FALSE(readTaskRecord(r, false, &why));
    EXPECT_NE(why.find(c.field), std::string::npos) << why;
    EXPECT_NE(why.find(c.expected), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(Fields, UnreadableRecordTest,
                         ::testing::Values(BrokenRecordCase{"NoKey", "key", true, "missing"},
                                           BrokenRecordCase{"NoAlpha", "colorAlpha", true, "missing"},
                                           BrokenRecordCase{"DateAsText", "date", false, "another type"},
                                           BrokenRecordCase{"HiddenAsText", "hidden", false, "another type"},
                                           BrokenRecordCase{"RedAsText", "colorRed", false, "another type"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloudRecordTest, AnIntegerWhereADoubleBelongsIsRefused)
{
    CloudRecord r;
    fillTaskRecord(r, sampleTask("K", "n"), true, false);
    // Widening a whole number to a double is left to fieldsFromJson, which knows the declared
    // type; a record that already holds an integer here is refused.
    r.fields["colorGreen"] = std::int64_t{1};
    EXPECT_FALSE(readTaskRecord(r, false));
}

TEST_F(CloudRecordTest, JsonFieldsCarryTheServiceTypesAndSurviveARoundTrip)
{
    CloudRecord r;
    task t = sampleTask("K", "Ünïcode ✓");
    // The timestamp is written in milliseconds: 1704486600.25 s * 1000 = 1704486600250. A quarter
    // is exact in binary, so the round trip can be compared for equality.
    t.date = 1704486600.25;
    fillTaskRecord(r, t, true, false);
    nlohmann::json j = fieldsToJson(r);
    EXPECT_EQ(j["date"]["type"], "TIMESTAMP");
    EXPECT_EQ(j["date"]["value"], 1704486600250);
    EXPECT_EQ(j["status"]["type"], "INT64");
    EXPECT_EQ(j["colorRed"]["type"], "DOUBLE");
    EXPECT_EQ(j["name"]["type"], "STRING");

    CloudRecord back;
    // Going through dumped text, not the JSON object itself, also covers the UTF-8 name and the
    // way doubles are printed and parsed.
    ASSERT_TRUE(fieldsFromJson(nlohmann::json::parse(j.dump()), back));
    EXPECT_EQ(back.fields, r.fields);
}

TEST_F(CloudRecordTest, JsonFieldsWithoutTypeOrWithAWholeColourAreReadByValue)
{
    // A service may leave out the type and write 1.0 as 1.
    auto j = nlohmann::json::parse(R"({"name": {"value": "n"}, "status": {"value": 3},
        "colorAlpha": {"value": 1, "type": "DOUBLE"}, "odd": {"value": [1]}, "bad": 5})");
    CloudRecord r;
    ASSERT_TRUE(fieldsFromJson(j, r));
    EXPECT_EQ(std::get<std::string>(r.fields.at("name")), "n");
    EXPECT_EQ(std::get<std::int64_t>(r.fields.at("status")), 3);
    // The declared DOUBLE wins over the JSON integer 1. Without a type, as for status, a whole
    // number becomes an int64.
    EXPECT_DOUBLE_EQ(std::get<double>(r.fields.at("colorAlpha")), 1.0);
    // An entry whose value fits no field type, or which is no object, is dropped by itself and the
    // call still succeeds; only a top level that is not an object fails it.
    EXPECT_EQ(r.field("odd"), nullptr);
    EXPECT_EQ(r.field("bad"), nullptr);
    EXPECT_FALSE(fieldsFromJson(nlohmann::json::array(), r));
}

} // namespace
} // namespace tamsel::cloud
