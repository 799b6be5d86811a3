/*
 * Exercises merging a list of imported tasks into a store by key: a known key overwrites its task
 * in place, while an unknown or empty key appends a new one. Each test starts from the three tasks
 * that the fixture appends after resetting the environment, then compares the order of names in
 * the store with the counts, changes and text of the returned summary. Planning takes the same
 * input but must leave the store alone.
 */
#include "interchange/merge.h"

#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsel::interchange {
namespace {

task named(const std::string& key, const std::string& name)
{
    task t;
    t.key = key;
    t.name = name;
    t.client = t.teamMember = kUnassigned;
    // The first test finds this hour again in store.defaultStartHour; the keyless task's 14 does
    // not last, because alpha is merged after it.
    t.startHour = 9;
    t.endHour = 10;
    return t;
}

// A template, so that it takes store.tasks and store.backupTasks whatever their list types are.
template <typename List> std::vector<std::string> names(const List& list)
{
    std::vector<std::string> out;
    for (const task& t : list)
        out.push_back(t.name);
    return out;
}

class MergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tamsel::testing::resetEnvironment();
        for (task t : {named("A", "alpha"), named("B", "beta"), named("C", "gamma")})
            store.appendTask(std::move(t));
    }
    TaskManager store;
};

TEST_F(MergeTest, KnownKeysAreOverwrittenInPlaceOthersAddedNothingDeleted)
{
    task beta = named("B", "beta again");
    beta.hidden = true;
    beta.status = 1;
    task keyless = named("", "no key");
    keyless.startHour = 14;
    // Changes follow the order of the import, so the keyless task is changes[2]; the store keeps
    // its own order and appends, so the same task is tasks[4].
    const MergeSummary s = mergeTasks(store, {beta, named("Z", "zeta"), keyless, named("A", "alpha")});

    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"alpha", "beta again", "gamma", "zeta", "no key"}));
    EXPECT_TRUE(store.tasks[1].hidden); // every field, hidden too
    EXPECT_EQ(store.tasks[1].status, 1);
    EXPECT_EQ(store.tasks[3].key, "Z");
    EXPECT_EQ(store.tasks[4].key.size(), 36u); // a fresh UUID
    EXPECT_EQ(s.changes[2].key, store.tasks[4].key);
    EXPECT_EQ(s.added, 2u);
    EXPECT_EQ(s.updated, 1u);
    EXPECT_EQ(s.unchanged, 1u);
    EXPECT_EQ(s.changes[0].kind, MergeChange::Kind::Updated);
    EXPECT_EQ(s.changes[0].fields, (std::vector<std::string>{"name", "status", "hidden"}));
    EXPECT_EQ(s.changes[3].kind, MergeChange::Kind::Unchanged);
    EXPECT_EQ(s.text(), "Imported 4 tasks: 2 added, 1 updated, 1 unchanged");
    EXPECT_EQ(store.defaultStartHour, 9); // the last merged task's hours
}

TEST_F(MergeTest, AKeyTwiceInTheImportAddsOnceThenUpdates)
{
    const MergeSummary s = mergeTasks(store, {named("N", "first"), named("N", "second")});
    // The second "N" must find the task that the first one has just added, so the lookup has to
    // take in additions made during the merge.
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"alpha", "beta", "gamma", "second"}));
    EXPECT_EQ(s.added, 1u);
    EXPECT_EQ(s.updated, 1u);
    EXPECT_EQ(s.text(), "Imported 2 tasks: 1 added, 1 updated");
}

TEST_F(MergeTest, OfTasksSharingAKeyTheLastIsTheOneUpdated)
{
    store.appendTask(named("A", "alpha twin"));
    mergeTasks(store, {named("A", "new alpha")});
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"alpha", "beta", "gamma", "new alpha"}));
}

TEST_F(MergeTest, APlanChangesNothingAndMatchesTheMerge)
{
    const std::vector<task> imported = {named("C", "gamma 2"), named("", "new")};
    const MergeSummary plan = planMerge(store, imported);
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(plan.text(), "Imported 2 tasks: 1 added, 1 updated");
    // A plan leaves the key empty; the UUID is given only when the task is really added.
    EXPECT_EQ(plan.changes[1].key, "");
    EXPECT_EQ(mergeTasks(store, imported).text(), plan.text());
}

TEST_F(MergeTest, DuringASearchTheFullListTakesTheTasksAndTheSearchIsApplied)
{
    store.search("a"); // alpha, beta, gamma all match
    store.search("gam");
    ASSERT_EQ(names(store.tasks), (std::vector<std::string>{"gamma"}));
    mergeTasks(store, {named("A", "gamma ray"), named("", "unrelated")});
    EXPECT_EQ(names(store.backupTasks), (std::vector<std::string>{"gamma ray", "beta", "gamma", "unrelated"}));
    // The search for "gam" is applied again after the merge: "gamma ray" now matches and joins the
    // visible list, while "unrelated" is only in the full one.
    EXPECT_EQ(names(store.tasks), (std::vector<std::string>{"gamma ray", "gamma"}));
}

} // namespace
} // namespace tamsel::interchange
