// The main of every window test program: one QApplication for all its
// cases, then GoogleTest. The platform comes from the environment (CTest
// runs every test on the offscreen one). Listing the cases, as the build does
// to register them, runs no case and needs no display: no QApplication then.
#include <QApplication>
#include <gtest/gtest.h>

#include <optional>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::optional<QApplication> app;
    if (!GTEST_FLAG_GET(list_tests))
        app.emplace(argc, argv);
    return RUN_ALL_TESTS();
}
