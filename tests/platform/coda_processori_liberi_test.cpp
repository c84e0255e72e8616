#include "platform/coda_processori_liberi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Renders end one after the other (the item of each, "" for none) with so much work still
// running: with a processor for every render each item starts as it comes; with more renders
// only the processors the last ones leave free are taken, a render without an item frees its
// own too, and what still waits after the last render is taken out at the end.
TEST(CodaProcessoriLiberi, ItemsTakeOnlyTheProcessorsNoRenderTakes) {
    struct TFine {
        std::string Voce;
        size_t InCorso;
        std::vector<std::string> Ora;
    };
    struct TCaso {
        int32_t Core;
        size_t Slot, Render;
        std::vector<TFine> Fini;
        std::vector<std::string> Rimaste;
    };
    const TCaso casi[] = {
        {8, 3, 3, {{"a", 0, {"a"}}, {"b", 1, {"b"}}, {"c", 2, {"c"}}}, {}},
        {2, 2, 4, {{"a", 0, {}}, {"b", 0, {}}, {"c", 0, {"a"}}, {"", 1, {"b"}}}, {"c"}},
        {2, 2, 5, {{"a", 0, {}}, {"", 0, {}}, {"b", 0, {}}, {"c", 0, {"a"}}, {"d", 0, {"b", "c"}}}, {"d"}},
        {3, 3, 6, {{"a", 0, {}}, {"b", 0, {}}, {"c", 0, {}}, {"d", 0, {"a"}}, {"e", 3, {}}, {"f", 2, {"b"}}},
         {"c", "d", "e", "f"}},
        {0, 1, 2, {{"a", 0, {}}, {"b", 0, {"a"}}}, {"b"}}};
    for (const TCaso& c : casi) {
        platform::TCodaProcessoriLiberi coda(c.Core, c.Slot, c.Render);
        for (size_t i = 0; i < c.Fini.size(); ++i) {
            EXPECT_EQ(coda.RenderFinito(c.Fini[i].Voce, c.Fini[i].InCorso), c.Fini[i].Ora)
                << c.Core << " processors, " << c.Render << " renders, end " << i;
        }
        EXPECT_EQ(coda.Rimaste(), c.Rimaste) << c.Core << " processors, " << c.Render << " renders";
        EXPECT_TRUE(coda.Rimaste().empty());
    }
}

}  // namespace
