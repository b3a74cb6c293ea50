// The pulsing hints over the deck and the pile: shown and hidden again and again in the middle
// of a pulse, they keep pulsing from their own size.
#include "table_fixture.h"

namespace tabletest {
namespace {

TEST_F(TableTest, AHintHiddenInTheMiddleOfAPulseStartsAgainFromItsOwnSize) {
    seat(2, 0, {1});
    for (auto& ref : play().handIndicator) {
        auto hint = ref.lock();
        ASSERT_TRUE(hint);
        const float base = hint->localScale().x;
        for (int turn = 0; turn < 30; ++turn) {
            hint->setActive(true);
            app.advance(0.3);
            EXPECT_GT(hint->localScale().x, base) << "it pulses while shown";
            hint->setActive(false);
            EXPECT_FLOAT_EQ(hint->localScale().x, base);
        }
        hint->setActive(true);
        app.advance(2);
        EXPECT_LE(hint->localScale().x, base * 1.15f + 1e-4f) << "the pulse never grows past its top";
    }
}

}  // namespace
}  // namespace tabletest
