// Feeds arbitrary bytes to the settings store's reader, as a damaged or hostile registry.xml
// would reach it. Checks, besides the sanitizers' findings:
//  - what was read is written as a clean file that reads back to exactly the same values;
//  - text the XML guard lets through nests no deeper than it promises;
//  - the document element ends at the same place whatever follows it (it is read on its own).
#include <platform/settings/StoreText.h>
#include <platform/xml/SafeXml.h>

#include <cstdint>
#include <cstdlib>

namespace
{
    int depthOf (const juce::XmlElement& e)
    {
        int deepest = 0;

        for (auto* child : e.getChildIterator())
            deepest = std::max (deepest, depthOf (*child));

        return deepest + 1;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace tarn::platform;
    const auto* text = reinterpret_cast<const char*> (data);

    // Parsed as the store parses it: with the names it never reads left out (the framework's
    // parser keeps every name in one process-wide table, which a text of many names slows down).
    if (isSafeXmlText (text, size))
        if (auto xml = parseWithOnlyNames (text, size, { "VALUE" }, { "name", "val" }))
            if (depthOf (*xml) > maxNestingDepth + 1)
                abort();

    const auto end = documentElementEnd (text, size);

    if (end <= size && documentElementEnd (text, end) != end)
        abort();

    const auto store = StoreText::parse (text, size);
    const auto xml = store.toXml();
    const auto again = StoreText::parse (xml.toRawUTF8(), xml.getNumBytesAsUTF8());

    if (again.wasDamaged() || again.getValues() != store.getValues())
        abort();

    return 0;
}
