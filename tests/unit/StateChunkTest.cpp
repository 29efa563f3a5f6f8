/*
 * Tests the number-text helpers (formatG9, decimalValue, truncToInt), the StateChunk writer and
 * reader, and the XML screen that runs before the parser. A chunk is an 8-byte header, holding the
 * magic and the text length as 32-bit values stored little-endian through swapIfBigEndian, then
 * the XML text, then one zero byte. Several tests build such chunks by hand, so parse receives
 * text the writer would never produce, and a rejected text makes parse return nullptr. The SafeXml
 * cases pin down how isSafeXmlText counts nesting, so that its count matches what the parser would
 * open.
 */
#include <shared/measurement/NumberText.h>
#include <shared/core/StateChunk.h>
#include <platform/xml/SafeXml.h>
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <limits>

using namespace tarn;

TEST (NumberText, NineSignificantDigits)
{
    struct Case { double value; const char* text; };

    // Texts follow %g with nine significant digits: trailing zeros and a bare point are dropped
    // ("1", "0.999984"), small and large magnitudes switch to an exponent of at least two digits
    // ("1e-05"), and infinity prints "inf".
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
    // The returned name is copied because a later setlocale call may overwrite the buffer it
    // points to; "C" covers a null result.
    const std::string saved = previous != nullptr ? previous : "C";

    for (auto* name : { "de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8" })
    {
        // setlocale returns nullptr for a locale that is not installed, and such a name is skipped
        // rather than failed.
        if (std::setlocale (LC_NUMERIC, name) != nullptr)
        {
            EXPECT_EQ (formatG9 (0.5), "0.5") << name;
        }
    }

    // Restores the saved numeric locale so later tests format under it.
    std::setlocale (LC_NUMERIC, saved.c_str());
}

TEST (NumberText, DecimalValueReadsLikeTheFramework)
{
    struct Case { const char* text; double value; };

    // Leading blanks and a sign are read, and reading stops at the first character that cannot
    // continue a number: "  -2.5e1x" gives -25 and "3e" gives 3. Texts with no digits, including
    // "nan", "-inf" and "Infinity", give 0, and the leading zeros of an exponent are skipped, so
    // "1e0000000000002" is 100.
    for (auto c : { Case { "0.5", 0.5 }, Case { "  -2.5e1x", -25.0 }, Case { "abc", 0.0 }, Case { "1.0", 1.0 },
                    Case { "0.100000001", 0.100000001 }, Case { "7", 7.0 }, Case { "", 0.0 }, Case { ".25", 0.25 },
                    Case { "3e", 3.0 }, Case { "1e0000000000002", 100.0 }, Case { "nan", 0.0 }, Case { "-inf", 0.0 },
                    Case { "Infinity", 0.0 }, Case { ".", 0.0 }, Case { "-.5", -0.5 }, Case { "+2", 2.0 } })
        EXPECT_EQ (decimalValue (c.text), c.value) << c.text;

    // Exponents far beyond any double: infinity or zero, without overflowing an int on the way.
    EXPECT_EQ (decimalValue ("3E333333333333333333330"), std::numeric_limits<double>::infinity());
    // The sign survives an overflowing exponent, while a hugely negative exponent gives zero.
    EXPECT_EQ (decimalValue ("-3e+99999999999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (decimalValue ("3e-99999999999"), 0.0);
}

TEST (NumberText, TruncationTowardZeroWithoutUndefinedBehaviour)
{
    // Truncates toward zero: 2.9 gives 2 and -1.5 gives -1. 2147483647.0 fits exactly, but 1e30
    // and NaN lie outside int and come back as INT_MIN.
    EXPECT_EQ (truncToInt (2.9), 2);
    EXPECT_EQ (truncToInt (-1.5), -1);
    EXPECT_EQ (truncToInt (2147483647.0), INT_MAX);
    EXPECT_EQ (truncToInt (1.0e30), INT_MIN);
    EXPECT_EQ (truncToInt (std::numeric_limits<double>::quiet_NaN()), INT_MIN);
}

TEST (StateChunk, DoubleAttributesAndRoundTrip)
{
    juce::MemoryBlock chunk;
    // Values are written as nine-digit text, so (double) 0.3f appears as 0.300000012, while 0.5
    // stays "0.5".
    StateChunk::write (chunk, "TARNORVELsettings", { { "hold", 0.5 }, { "LRMS", (double) 0.3f } });

    // Skips the 8-byte header and drops the trailing zero byte, hence the size minus 9.
    const juce::String text (static_cast<const char*> (chunk.getData()) + 8, chunk.getSize() - 9);
    EXPECT_EQ (text, "<TARNORVELsettings hold=\"0.5\" LRMS=\"0.300000012\"/>");

    double hold = 0, lrms = 0;
    // Each name maps to the double it fills; the reader parses the text, so lrms gets 0.300000012
    // as a double, not 0.3f.
    ASSERT_TRUE (StateChunk::read (chunk.getData(), (int) chunk.getSize(), "TARNORVELsettings", { { "hold", &hold }, { "LRMS", &lrms } }));
    EXPECT_EQ (hold, 0.5);
    EXPECT_EQ (lrms, 0.300000012);
}

TEST (StateChunk, FirstOfRepeatedAttributesCounts)
{
    // Names compare ignoring case, and the first that matches is read.
    const std::string xml = "<TARNORVELsettings LRMS=\"0.5\" hold=\"0.25\" Hold=\"0.75\" lrms=\"1\" HOLD=\"x\"/>";
    // Zero-filled, so the byte after the text is the terminating zero; the header matches what
    // write produces.
    juce::MemoryBlock chunk (xml.size() + 9, true);
    const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (StateChunk::magic), juce::ByteOrder::swapIfBigEndian ((juce::uint32) xml.size()) };
    memcpy (chunk.getData(), header, 8);
    memcpy (static_cast<char*> (chunk.getData()) + 8, xml.data(), xml.size());

    double hold = -1, lrms = -1;
    ASSERT_TRUE (StateChunk::read (chunk.getData(), (int) chunk.getSize(), "TARNORVELsettings", { { "hold", &hold }, { "LRMS", &lrms } }));
    // hold takes the first match, 0.25, ignoring "Hold" and the non-numeric "HOLD"; LRMS takes 0.5
    // over the later lrms.
    EXPECT_EQ (hold, 0.25);
    EXPECT_EQ (lrms, 0.5);
}

TEST (StateChunk, InvalidUtf8IsMalformed)
{
    // A lead byte announcing more continuation bytes than follow, inside an attribute value.
    const unsigned char bytes[] = { 0x56, 0x43, 0x32, 0x21, 0x0c, 0x00, 0x00, 0x00,
                                    '<', 'a', ' ', 'b', '=', '"', 0xf0, '"', '/', '>', 0xc3, 0x00, 0x00 };
    std::vector<unsigned char> copy (bytes, bytes + sizeof (bytes));
    // The stray lead byte makes the whole chunk rejected, not just the attribute.
    EXPECT_EQ (StateChunk::parse (copy.data(), (int) copy.size()), nullptr);
}

TEST (StateChunk, OnlyStrictUtf8IsAccepted)
{
    // Puts the raw bytes into the hold attribute value of a chunk laid out like write's.
    auto chunkWithValue = [] (std::initializer_list<unsigned char> valueBytes)
    {
        std::string xml = "<T hold=\"";
        for (auto b : valueBytes) xml += (char) b;
        xml += "\"/>";

        juce::MemoryBlock block (xml.size() + 9, true);
        const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (StateChunk::magic),
                                         juce::ByteOrder::swapIfBigEndian ((juce::uint32) xml.size()) };
        memcpy (block.getData(), header, 8);
        memcpy (static_cast<char*> (block.getData()) + 8, xml.data(), xml.size());
        return block;
    };

    struct Case { std::initializer_list<unsigned char> bytes; bool accepted; const char* what; };

    // Only well-formed two- and four-byte sequences pass. Overlong forms, the surrogate range,
    // code points above U+10FFFF, truncated sequences, lone continuation bytes and 0xff are all
    // refused.
    const Case cases[] =
    {
        { { 0xc3, 0xa9 }, true, "e acute" },
        { { 0xf0, 0x9f, 0x8e, 0x9a }, true, "four-byte character" },
        { { 0xc0, 0xaf }, false, "overlong slash" },
        { { 0xe0, 0x80, 0xaf }, false, "overlong three-byte" },
        { { 0xed, 0xa0, 0x80 }, false, "surrogate" },
        { { 0xf4, 0x90, 0x80, 0x80 }, false, "above U+10FFFF" },
        { { 0xe2, 0x82 }, false, "cut short" },
        { { 0x80 }, false, "lone continuation byte" },
        { { 0xff }, false, "never a UTF-8 byte" },
    };

    for (auto& c : cases)
    {
        const auto chunk = chunkWithValue (c.bytes);
        EXPECT_EQ (StateChunk::parse (chunk.getData(), (int) chunk.getSize()) != nullptr, c.accepted) << c.what;
    }
}

TEST (StateChunk, MarkupThatWouldHarmTheParserIsMalformed)
{
    auto chunkOf = [] (const char* xml)
    {
        // strlen gives the length, so these texts cannot hold a zero byte.
        const auto n = (juce::uint32) strlen (xml);
        juce::MemoryBlock b (n + 9, true);
        const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (StateChunk::magic), juce::ByteOrder::swapIfBigEndian (n) };
        memcpy (b.getData(), header, 8);
        memcpy (static_cast<char*> (b.getData()) + 8, xml, n);
        return b;
    };

    // Found by the chunk fuzzer: the parser never returned from the first three, and read past
    // the end of the text with the others; unknown entities and open references go with them.
    for (auto* xml : { "<O> ]T> <?v=\"1.0T,?> &?0;\">)<T%A}}}}}}}/>", "<a><?x?>b</a>", "<a><?x?> <!-- c --> t</a>",
                       "<<?x\"?>\rNKES>\v\v<?x\"?>\r\r\r\x10<NKE",
                       "<N> S&#x00000", "<T hold=\"1\">&#x31", "<T hold=\"&#x",
                       "<N>>\x17<T>0<TAR$$$0$$$$88&<T>0<TAR;88888&;8877770</N>", "<a>x&nbsp;y</a>", "<a>x&#12</a>", "<a>&#;</a>" })
    {
        // Every text above must be refused before parsing: these include processing instructions
        // inside content, unfinished or empty character references, a reference without its
        // semicolon and the unknown entity nbsp.
        const auto chunk = chunkOf (xml);
        EXPECT_EQ (StateChunk::parse (chunk.getData(), (int) chunk.getSize()), nullptr) << xml;
    }

    // What the parser takes safely is still left to it, and it reads what the text says.
    struct Safe { const char* xml; const char* tag; const char* hold; const char* text; };

    // Accepted: a declaration or comment around the root, a comment in content that sub-text
    // skips, and a processing instruction before a child element. Decimal and hex references and
    // the five predefined entities are decoded, and &AMP; is matched without regard to case.
    for (auto c : { Safe { "<?xml version=\"1.0\"?> <T hold=\"1\"/>", "T", "1", "" },
                    Safe { "<!-- saved --><T hold=\"1\"/>", "T", "1", "" },
                    Safe { "<T hold=\"1\"/><!-- x -->", "T", "1", "" },
                    Safe { "<a><!-- c -->b</a>", "a", "", "b" },
                    Safe { "<a><?x?><b/></a>", "a", "", "" },
                    Safe { "<T hold=\"&#49;&#x2E;&amp;&AMP;&lt;&gt;&quot;&apos;\"/>", "T", "1.&&<>\"'", "" } })
    {
        const auto chunk = chunkOf (c.xml);
        const auto element = StateChunk::parse (chunk.getData(), (int) chunk.getSize());
        // ASSERT stops this case before the null element would be dereferenced.
        ASSERT_NE (element, nullptr) << c.xml;
        EXPECT_EQ (element->getTagName(), c.tag) << c.xml;
        EXPECT_EQ (element->getStringAttribute ("hold"), c.hold) << c.xml;
        EXPECT_EQ (element->getAllSubText(), c.text) << c.xml;
    }
}

TEST (StateChunk, MalformedUtf8StaysInsideTheData)
{
    // A text that ends inside a multi-byte sequence: the decoder must not read past the chunk.
    const unsigned char bytes[] = { 0x56, 0x43, 0x32, 0x21, 0x03, 0x00, 0x00, 0x00, '<', 'a', 0xf0 };
    // A heap copy of exactly the array's size, so any read past the last byte falls outside the
    // allocation; the header length 3 covers '<', 'a' and the lead byte, and no terminating zero
    // follows.
    auto* copy = new unsigned char[sizeof (bytes)];
    memcpy (copy, bytes, sizeof (bytes));
    EXPECT_EQ (StateChunk::parse (copy, (int) sizeof (bytes)), nullptr);
    delete[] copy;
}

namespace
{
    // Same layout as the other builders: header, text, and a zeroed final byte from the 9 extra
    // bytes.
    juce::MemoryBlock chunkOfText (const std::string& xml)
    {
        juce::MemoryBlock b (xml.size() + 9, true);
        const juce::uint32 header[2] = { juce::ByteOrder::swapIfBigEndian (StateChunk::magic),
                                         juce::ByteOrder::swapIfBigEndian ((juce::uint32) xml.size()) };
        memcpy (b.getData(), header, 8);
        memcpy (static_cast<char*> (b.getData()) + 8, xml.data(), xml.size());
        return b;
    }

    std::string repeated (const std::string& s, int n)
    {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    }

    // Checks the raw text with its length, without a chunk header.
    bool isSafe (const std::string& xml)    { return platform::isSafeXmlText (xml.data(), xml.size()); }
}

TEST (StateChunk, DeepNestingIsMalformed)
{
    // 30 000 open elements overflowed the stack of the thread loading the chunk.
    const auto deep = chunkOfText ("<TARNKESTRAsettings hold=\"1\">" + repeated ("<a>", 30000));
    EXPECT_EQ (StateChunk::parse (deep.getData(), (int) deep.getSize()), nullptr);

    // Up to the limit the parser still gets the text.
    const auto limit = platform::maxNestingDepth;
    // nested (n) opens exactly n elements, T plus n - 1 a's, and closes them in order, so nested
    // (limit) reaches the limit exactly.
    const auto nested = [] (int levels) { return "<T hold=\"1\">" + repeated ("<a>", levels - 1) + repeated ("</a>", levels - 1) + "</T>"; };

    const auto atLimit = chunkOfText (nested (limit));
    ASSERT_NE (StateChunk::parse (atLimit.getData(), (int) atLimit.getSize()), nullptr);

    const auto beyond = chunkOfText (nested (limit + 1));
    // One level more is refused, so the limit is inclusive.
    EXPECT_EQ (StateChunk::parse (beyond.getData(), (int) beyond.getSize()), nullptr);
}

TEST (SafeXml, NestingIsCountedAsTheParserReadsIt)
{
    // One past the limit, so each pattern below that opens one element per repetition goes over
    // it.
    const int deep = platform::maxNestingDepth + 1;
    struct Case { std::string xml; bool safe; const char* what; };

    // First group: markup inside values, comments and CDATA closes nothing, so every repetition
    // stays open. Second group: an end tag closes the open element whatever its name, ends at the
    // first '>', and empty elements never open. Third group: tags broken by an error do not open,
    // except when attributes run together without a blank. Last group: blanks or letters outside
    // ASCII, and control characters, are refused inside a tag but allowed in values and content.
    const Case cases[] =
    {
        // What looks like an end inside a value, a comment or a CDATA section ends nothing.
        { repeated ("<a x=\"/>\">", deep), false, "empty-tag mark in a value" },
        { repeated ("<a x='</a>'>", deep), false, "end tag in a value" },
        { repeated ("<a><!-- </a> -->", deep), false, "end tag in a comment" },
        { repeated ("<a><![CDATA[</a>]]>", deep), false, "end tag in CDATA" },
        { repeated ("<a <!-- c --> x=\"1\">", deep), false, "comment inside a tag" },
        { "<r>" + repeated ("<a>t</b>", 50) + "</r>", true, "any end tag closes the open element" },
        { "<r>" + repeated ("<a></a x=\"<b>\">", 50) + "</r>", true, "an end tag reaches to the first \">\"" },
        { "<r>" + repeated ("<a/>", 50) + "</r>", true, "empty elements" },

        // Elements that end at an error don't open: the one around them reads on.
        { "<r>" + repeated ("<a x=y>", 50) + "</r>", true, "value without quotes" },
        { "<r>" + repeated ("<a x>", 50) + "</r>", true, "attribute without value" },
        { "<r>" + repeated ("<a ;>", 50) + "</r>", true, "illegal character in a tag" },
        { "<r>" + repeated ("<a x=\"1\"y=\"2\"><b>", 50), false, "attributes without blanks still open" },

        // A character that is a blank or a letter in some locales only, inside a tag.
        { "<T\xe3\x80\x80hold=\"1\"/>", false, "ideographic space between name and attribute" },
        { "<T h\xc3\xa9=\"1\"/>", false, "letter outside ASCII in an attribute name" },
        { "<T\x1c hold=\"1\"/>", false, "control character in a tag" },
        { "<T hold=\"\xc3\xa9\xe3\x80\x80\"/>", true, "in a value" },
        { "<T>\xe3\x80\x80<b/>\xc3\xa9</T>", true, "in content" },
    };

    for (auto& c : cases)
        EXPECT_EQ (isSafe (c.xml), c.safe) << c.what;

    // The text the store writes.
    EXPECT_TRUE (isSafe ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\"a\" val=\"sz:1\"/>\n</PROPERTIES>\n"));
}
