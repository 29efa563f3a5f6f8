#include <shared/NumberText.h>
#include <shared/StateChunk.h>
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <limits>

using namespace tarn;

TEST (NumberText, NineSignificantDigits)
{
    struct Case { double value; const char* text; };

    const Case cases[] =
    {
        { 0.0, "0" }, { 0.5, "0.5" }, { 1.0, "1" }, { -2.0, "-2" },
        { (double) 0.1f, "0.100000001" }, { (double) 0.222f, "0.222000003" }, { (double) 0.0125f, "0.0125000002" },
        { 1.0e-5, "1e-05" }, { 123456789012.0, "1.23456789e+11" }, { 0.999984, "0.999984" },
        { std::numeric_limits<double>::infinity(), "inf" },
    };

    for (auto& c : cases)
        EXPECT_EQ (formatG9 (c.value), c.text) << c.value;
}

TEST (NumberText, IgnoresTheProcessLocale)
{
    // Hosts may set a locale with a decimal comma; the texts must not follow it.
    const char* previous = std::setlocale (LC_NUMERIC, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";

    for (auto* name : { "de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8" })
        if (std::setlocale (LC_NUMERIC, name) != nullptr)
            EXPECT_EQ (formatG9 (0.5), "0.5") << name;

    std::setlocale (LC_NUMERIC, saved.c_str());
}

TEST (NumberText, TruncationTowardZeroWithoutUndefinedBehaviour)
{
    EXPECT_EQ (truncToInt (2.9), 2);
    EXPECT_EQ (truncToInt (-1.5), -1);
    EXPECT_EQ (truncToInt (2147483647.0), INT_MAX);
    EXPECT_EQ (truncToInt (1.0e30), INT_MIN);
    EXPECT_EQ (truncToInt (std::numeric_limits<double>::quiet_NaN()), INT_MIN);
}

TEST (StateChunk, DoubleAttributesAndRoundTrip)
{
    juce::MemoryBlock chunk;
    StateChunk::write (chunk, "TARNORVELsettings", { { "hold", 0.5 }, { "LRMS", (double) 0.3f } });

    const juce::String text (static_cast<const char*> (chunk.getData()) + 8, chunk.getSize() - 9);
    EXPECT_EQ (text, "<TARNORVELsettings hold=\"0.5\" LRMS=\"0.300000012\"/>");

    double hold = 0, lrms = 0;
    ASSERT_TRUE (StateChunk::read (chunk.getData(), (int) chunk.getSize(), "TARNORVELsettings", { { "hold", &hold }, { "LRMS", &lrms } }));
    EXPECT_EQ (hold, 0.5);
    EXPECT_EQ (lrms, 0.300000012);
}

TEST (StateChunk, InvalidUtf8IsMalformed)
{
    // A lead byte announcing more continuation bytes than follow, inside an attribute value.
    const unsigned char bytes[] = { 0x56, 0x43, 0x32, 0x21, 0x0c, 0x00, 0x00, 0x00,
                                    '<', 'a', ' ', 'b', '=', '"', 0xf0, '"', '/', '>', 0xc3, 0x00, 0x00 };
    std::vector<unsigned char> copy (bytes, bytes + sizeof (bytes));
    EXPECT_EQ (StateChunk::parse (copy.data(), (int) copy.size()), nullptr);
}

TEST (StateChunk, MalformedUtf8StaysInsideTheData)
{
    // A text that ends inside a multi-byte sequence: the decoder must not read past the chunk.
    const unsigned char bytes[] = { 0x56, 0x43, 0x32, 0x21, 0x03, 0x00, 0x00, 0x00, '<', 'a', 0xf0 };
    auto* copy = new unsigned char[sizeof (bytes)];
    memcpy (copy, bytes, sizeof (bytes));
    EXPECT_EQ (StateChunk::parse (copy, (int) sizeof (bytes)), nullptr);
    delete[] copy;
}
