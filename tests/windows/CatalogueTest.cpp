// The catalogue of form states holds every registered form, and each of its cases opens and shows
// its form as the program does.
#include "FormStates.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(FormStates, EveryRegisteredFormHasACase) {
    const QStringList missing = formstates::Uncatalogued();
    EXPECT_TRUE(missing.isEmpty()) << "no case for: " << missing.join(QStringLiteral(", ")).toStdString();
    // Every case names a registered form, once per state.
    QSet<QString> names;
    for (const formstates::FormState& c : formstates::All()) {
        EXPECT_TRUE(forms::Forms::IsRegistered(c.form)) << c.form.toStdString();
        const QString name = QString::fromStdString(formstates::CaseName(c));
        EXPECT_FALSE(names.contains(name)) << name.toStdString() << " twice";
        names.insert(name);
    }
}

class EveryFormState : public ::testing::TestWithParam<formstates::FormState> {};

TEST_P(EveryFormState, OpensAndShowsItsForm) {
    const formstates::FormState& c = GetParam();
    EXPECT_TRUE(formstates::Visit(c, [&c](forms::Form* f, formstates::Session&) {
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FormName(), c.form);
        EXPECT_TRUE(f->isVisible());
    }));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryFormState, ::testing::ValuesIn(formstates::All()), formstates::TestName);

}  // namespace
