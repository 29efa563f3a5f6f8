#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer, and runs
# each in turn:
#   tests/fuzz/run.sh [SECONDS] [TARGET ...]      (default 300 seconds; chunk_fuzzer store_fuzzer)
# TARN_FUZZ_WORKERS sets the number of worker processes per target (default 2).
#   chunk_fuzzer   a host's set-chunk call on the stereo VU meter
#   store_fuzzer   the settings store's reader on a registry.xml of any content
# Inputs reach 1 MB, and the corpora start from the hostile inputs that once crashed or hung a
# plug-in (deep nesting, tens of thousands of attributes or values, damaged store files).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-300}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(chunk_fuzzer store_fuzzer)
workers="${TARN_FUZZ_WORKERS:-2}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DTARN_BUILD_FUZZ=ON -DTARN_BUILD_TESTS=OFF -DTARN_SANITIZERS=address,undefined > /dev/null
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"

# The seeds: small regular inputs and the hostile ones, written once into each corpus.
python3 - "$build" <<'PY'
import os, struct, sys
build = sys.argv[1]

def write(corpus, name, data):
    os.makedirs(corpus, exist_ok=True)
    with open(os.path.join(corpus, "seed-" + name), "wb") as f:
        f.write(data)

def chunk(text):
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"

c = os.path.join(build, "chunk-corpus")
write(c, "valid", chunk(b'<TARNKESTRAsettings hold="1" LRMS="0.5"/>'))
write(c, "lower", chunk(b'<tarnkestrasettings hold="0.100000001" LRMS="0"/>'))
write(c, "header", chunk(b'<?xml version="1.0"?> <TARNKESTRAsettings hold="x" LRMS="2"/>'))
write(c, "other", chunk(b'<TARNORVELsettings hold="1" LRMS="1"/>'))
write(c, "deep", chunk(b'<TARNKESTRAsettings hold="1">' + b'<a>' * 30000))
write(c, "deep-quoted", chunk(b'<TARNKESTRAsettings hold="1">' + b'<a x="/>">' * 1000))
write(c, "attributes-10k", chunk(b'<TARNKESTRAsettings' + b''.join(b' a%d="0"' % i for i in range(10000)) + b' hold="1"/>'))
write(c, "attributes-40k", chunk(b'<TARNKESTRAsettings' + b''.join(b' a%d="0"' % i for i in range(40000)) + b' hold="1"/>'))
write(c, "instructions", chunk(b'<TARNKESTRAsettings hold="1">' + b'<?a?>' * 30000 + b'</TARNKESTRAsettings>'))
write(c, "descending-attributes", chunk(b'<TARNKESTRAsettings' + b''.join(b' d%06d="0"' % i for i in range(60000, 0, -1)) + b' hold="1"/>'))
write(c, "descending-tags", chunk(b'<TARNKESTRAsettings hold="1">' + b''.join(b'<d%06d/>' % i for i in range(60000, 0, -1)) + b'</TARNKESTRAsettings>'))
# Values of many entities, which the framework's parser read in time in the square of their length.
write(c, "entities", chunk(b'<TARNKESTRAsettings hold="' + b'a&amp;' * 100000 + b'" LRMS="&#x30;&#46;5"/>'))
write(c, "references", chunk(b"<TARNKESTRAsettings LRMS='" + b'&#x41;&lt;&QUOT;&#128512;' * 25000 + b"' hold=\"1\"/>"))

s = os.path.join(build, "store-corpus")
key = b'HKEY_CURRENT_USER\\Software\\Tarn-well\\'
values = b''.join(b'\r\n  <VALUE name="' + key + b'TARNKESTRA\\vu' + n + b'" val="sz:0.5"/>'
                  for n in (b'Type', b'M', b'Reference', b'Integration', b'Backlit', b'Hold', b'Over', b'OverRef'))
manual = b'\r\n  <VALUE name="' + key + b'QUILLBANK\\manualpath" val="sz:/home/user/manual.pdf"/>'
def store(body):
    return b'<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<PROPERTIES>' + body + b'\r\n</PROPERTIES>\r\n'
good = store(values + manual)
write(s, "good", good)
write(s, "latin1", good.replace(b'manual.pdf', b'm\xe9nual.pdf'))
write(s, "entity", good.replace(b'manual.pdf', b'&nbsp;.pdf'))
write(s, "truncated", good[: len(good) * 2 // 3])
write(s, "nested", store(values + b'<a>' * 100000))
write(s, "instructions", store(b'<?a?>' * 30000))
# Names the framework's string hash (h = 101 h + c) cannot tell apart: "b{" and "a\u00e0" hash alike.
write(s, "colliding-names", store(b''.join(b'\r\n  <VALUE name="n' + b''.join(b'b{' if (i >> k) & 1 else 'a\u00e0'.encode() for k in range(12))
                                          + b'" val="sz:1"/>' for i in range(4096))))
write(s, "descending-attributes", store(b'<VALUE name="a" val="sz:1"' + b''.join(b' d%06d="0"' % i for i in range(60000, 0, -1)) + b'/>'))
write(s, "descending-tags", store(b''.join(b'<d%06d/>' % i for i in range(60000, 0, -1))))
write(s, "values-5000", store(b''.join(b'\r\n  <VALUE name="' + key + b'TEST\\v%d" val="sz:%d"/>' % (i, i) for i in range(5000))))
write(s, "entities", store(b'\r\n  <VALUE name="' + key + b'a&amp;b" val="' + b'&#x41;' * 100000 + b'"/>'))
write(s, "entities-many-values", store(b''.join(b'<VALUE name="n&lt;%d" val="&quot;&#%d;&AMP;"/>' % (i, i) for i in range(1, 20000))))
# Damaged files with values where a reader finds none, and a store saved as UTF-16.
write(s, "decoys", good.replace(b'</PROPERTIES>', b'<![CDATA[ > <VALUE name="x" val="sz:1"/>]]><?p <VALUE name="y" val="1"/> ?>'
                                                   b'<g><VALUE name="z" val="2"/></g><!-- \xe9 --></PROPERTIES>'))
write(s, "utf16", b'\xff\xfe' + good.decode().encode('utf-16-le'))
write(s, "utf16-be", b'\xfe\xff' + good.decode().encode('utf-16-be'))
# Damaged in one spot: openers that nothing closes, a "<?" turned into a byte order mark, tags in
# another letter case, and values after the document element.
write(s, "declaration-end-lost", good.replace(b'?>', b'?RTIES>', 1))
write(s, "unclosed-openers", good.replace(b'<PROPERTIES>', b'<!DOCTYPE PROPERTIES [<PROPERTIES><![CDATA[<!--<?<!', 1))
write(s, "opener-in-value", good.replace(b'sz:0.5', b'sz:\xe9<!--', 1))
write(s, "utf16-mark-on-utf8", b'\xff\xfe' + good[2:])
write(s, "lower-case", good.replace(b'PROPERTIES', b'properties').replace(b'<VALUE', b'<Value') + b'<!-- \xe9 -->')
write(s, "after-document", good + b'<VALUE name="a" val="sz:1"/></VALUE><VALUE name="b" val="sz:2"/>')
# A raw "<" in a value of a whole document element, with damage after it.
write(s, "raw-lt-damaged-tail", good.replace(b'manual.pdf', b'<tarn>/manual.pdf') + b'x\xe9&nbsp;<VALUE name="a" val="sz:1"/>')
PY

for target in "${targets[@]}"; do
    corpus="$build/${target%_fuzzer}-corpus"
    echo "== $target: $seconds s, $workers workers, corpus $corpus"
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=detect_leaks=0 \
        "$build/tests/fuzz/$target" -artifact_prefix="$build/$target-" -timeout=10 -rss_limit_mb=4096 \
            -max_total_time="$seconds" -max_len=1048576 -fork="$workers" \
            -print_final_stats=1 "$corpus"
done
