// Every action of the user's that talks to the device (the kinds of link/LinkActions.h), driven
// through its window on a port that breaks: tried twice in a row, and once more on a port that a poll
// has already found broken, each attempt is told once, in words, as that action's own. The cases come
// from the code's list: a kind without a case fails, and so does a kind that no place or two places
// start.
#include "ActionCases.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace linkcases;

class ActionTable : public ActionFixture, public ::testing::WithParamInterface<size_t> {
protected:
    // One attempt of the case's action: told once, as that action's own.
    void ExpectToldOnce(const ActionCase& c, const char* attempt) {
        PromptLog::Answers answers;
        if (c.answers) answers = [this, &c](const ui::Prompt& p) { return c.answers(*this, p); };
        PromptLog log(answers);
        c.act(*this);
        const auto told = log.PortFailures();
        EXPECT_EQ(told.size(), 1u) << attempt << "\n" << log.Dump().toStdString();
        for (const auto& t : told) {
            EXPECT_TRUE(t.during == c.kind) << attempt << ": told outside the action\n" << log.Dump().toStdString();
            if (c.names) {
                EXPECT_TRUE(t.prompt.text.contains(QLatin1String(c.names))) << attempt << ": " << t.prompt.text.toStdString();
            }
        }
        EXPECT_EQ(gLinkDropped, 0) << attempt << ": a port that fails is no dropped link\n" << log.Dump().toStdString();
        for (const char* never : c.never)
            EXPECT_FALSE(log.Dump().contains(QLatin1String(never))) << attempt << "\n" << log.Dump().toStdString();
    }
};

// Twice in a row on a port that breaks, then on a port a poll has found broken first.
TEST_P(ActionTable, EachAttemptOnABrokenPortIsToldOnceAsTheActionsOwn) {
    const ActionCase c = Cases().at(GetParam());
    SCOPED_TRACE(c.how);
    DevSim sim(SystemState());
    ASSERT_TRUE(Live(sim));
    Open(c, "opening");
    ASSERT_FALSE(HasFailure());
    {
        BrokenPort broken(c.commandsBeforeTheBreak);
        Link::Instance().SetTransportOverride(&broken, false);
        ExpectToldOnce(c, "first attempt");
        ExpectToldOnce(c, "second attempt");
        Link::Instance().SetTransportOverride(nullptr, false);
    }
    Open(c, "opening again");
    BrokenPort broken;
    Link::Instance().SetTransportOverride(&broken, false);
    {
        PromptLog log;
        SendCommand(QLatin1String(proto::kStatus), 0, QLatin1String(proto::kStatusTag));  // a poll meets it first
        const auto told = log.PortFailures();
        ASSERT_EQ(told.size(), 1u) << log.Dump().toStdString();
        EXPECT_FALSE(told[0].during) << "the poll runs in no action";
    }
    ExpectToldOnce(c, "after a poll found the port broken");
    Link::Instance().SetTransportOverride(nullptr, false);
}

INSTANTIATE_TEST_SUITE_P(EveryUserAction, ActionTable, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return QStringLiteral("%1_%2").arg(UserActionName(Cases().at(info.param).kind)).arg(info.param)
                                 .toStdString();
                         });

TEST(UserActions, EveryKindHasItsCaseAndOnePlaceThatStartsIt) {
    const std::vector<ActionCase> cases = Cases();
    const auto sources = ProductSources();
    ASSERT_FALSE(sources.empty());
    for (int i = 0; i < kUserActionCount; ++i) {
        const auto kind = static_cast<UserAction>(i);
        const QString name = UserActionName(kind);
        ASSERT_FALSE(name.isEmpty()) << i;
        const bool hasCase = std::any_of(cases.begin(), cases.end(), [&](const ActionCase& c) { return c.kind == kind; });
        EXPECT_TRUE(hasCase) << name.toStdString() << " has no case in the action table";
        // Named where it starts, and only there: the list and the code that holds it agree.
        const QRegularExpression use(QStringLiteral("\\bUserAction::%1\\b").arg(name));
        QStringList places;
        for (const auto& [path, text] : sources)
            if (!path.startsWith(QLatin1String("link/LinkActions.")))
                for (auto m = use.globalMatch(text); m.hasNext(); m.next()) places << path;
        EXPECT_EQ(places.size(), 1) << name.toStdString() << " is started at: " << places.join(QStringLiteral(", ")).toStdString();
    }
}

}  // namespace
