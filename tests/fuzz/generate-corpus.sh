#!/usr/bin/env bash
# Writes the seed corpus of the saved-state fuzzer into tests/fuzz/corpus (replacing it): saved
# states as the plug-in writes them and as hosts, older versions and damaged files may hand them
# back. Each seed is small; the fuzzer's mutations take it from there.
#
# A state block is "VC2!", the text length as 32-bit little-endian, the XML text and a zero byte.
set -euo pipefail
export LC_ALL=C

corpus="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/corpus"
rm -rf "$corpus"
mkdir -p "$corpus"

declaration='<?xml version="1.0" encoding="UTF-8"?> '

little_endian32()
{
    local n=$(($1 & 0xFFFFFFFF))
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $((n >> 8 & 255)) \
        $((n >> 16 & 255)) $((n >> 24 & 255)))"
}

# block NAME TEXT [LENGTH [TERMINATORS]]: a state block around TEXT; LENGTH replaces the true
# text length in the header, TERMINATORS (default 1) is the number of zero bytes behind it.
block()
{
    local name="$1" text="$2"
    local length="${3:-$(printf '%s' "$text" | wc -c)}"
    local terminators="${4:-1}"
    {
        printf 'VC2!'
        little_endian32 "$length"
        printf '%s' "$text"
        for ((i = 0; i < terminators; ++i)); do printf '\0'; done
    } > "$corpus/$name"
}

entry()
{
    printf '<PARAM id="%s" value="%s"/>' "$1" "$2"
}

root()
{
    printf '%s<%s>%s</%s>' "$declaration" "${2:-PARAMETERS}" "$1" "${2:-PARAMETERS}"
}

# all PUNCH SPEED RELEASE INPUT OUTPUT: the five entries in the order the plug-in saves them.
all()
{
    printf '%s%s%s%s%s' "$(entry input "$4")" "$(entry output "$5")" "$(entry punch "$1")" \
        "$(entry release "$3")" "$(entry speed "$2")"
}

# Saved states as the plug-in writes them.
block default "$(root "$(all 0.0 0.0 5.0 0.0 0.0)")"
block various "$(root "$(all 37.5 12.25 150.0 -6.0 3.5)")"
block grid-steps "$(root "$(all 0.01 99.99 6.0 -23.99 23.99)")"
block upper-ends "$(root "$(all 100.0 100.0 300.0 24.0 24.0)")"
block lower-ends "$(root "$(all 0.0 0.0 5.0 -24.0 -24.0)")"
block long-decimals "$(root "$(all 37.50000000000001 12.25 150.0 -6.000000000000001 3.4999999999999996)")"
block host-order "$(root "$(entry punch 10.0)$(entry speed 20.0)$(entry release 30.0)$(entry input -3.0)$(entry output 4.0)")"
block with-trailer "$(root "$(all 60.0 50.0 120.0 1.5 -2.0)")"
printf '\x01\x00\x00\x00JUCEPrivateData' >> "$corpus/with-trailer"

# Texts typed into the gain fields and values beyond range or grid.
block typed-texts "$(root "$(entry input '3 dB')$(entry output '  -6.5dB')")"
block comma-and-exponent "$(root "$(entry input '3,5')$(entry output '1e1')")"
block off-grid "$(root "$(all 150 -5 7.4 3.456 -30)")"
block signs "$(root "$(all +5 --5 +-3 -0 -0.0)")"
block hex-and-words "$(root "$(all 0x10 abc ' ' '' 'dB 3')")"
block many-digits "$(root "$(entry punch 12345678901234567890123456789.5)$(entry input 0.000000000000000000000000000000000001)")"

# Numbers that are no numbers or no finite ones.
block nan "$(root "$(entry output nan)")"
block nan-spellings "$(root "$(all -nan 'NaN(123)' +nan '  nan dB' NAN)")"
block inf-spellings "$(root "$(all inf -inf INF +Infinity ' -inf dB')")"
block huge-exponents "$(root "$(all 1e39 -1e400 1e-400 3.4028236e38 -1e-45)")"
block exponent-overflow "$(root "$(all 1e9999999999 -1E-99999999999 5e+2147483648 1e0000000000000000001 '3 e99999999999')")"
block exponent-edges "$(root "$(all 1e308 1e309 2e-308 1e-324 9.9e307)")"

# Entries that repeat, lack parts or name nothing.
block duplicates "$(root "$(entry punch 1.0)$(entry punch 2.0)$(entry release 300)$(entry release 7)")"
block duplicate-nan-first "$(root "$(entry punch nan)$(entry punch 25.0)")"
block duplicate-nan-last "$(root "$(entry punch 25.0)$(entry punch nan)")"
block no-values "$(root '<PARAM id="punch"/><PARAM id="speed"/><PARAM id="release"/><PARAM id="input"/><PARAM id="output"/>')"
block no-ids "$(root '<PARAM value="50"/><PARAM/><PARAM id="" value="1"/>')"
block other-case-ids "$(root "$(entry Punch 90.0)$(entry SPEED 90.0)$(entry 'release ' 90)")"
block unknown-entries "$(root "$(entry drive 3.0)$(entry punch 25.0)<EXTRA a=\"1\" b=\"2\"/>")"
block other-element-names "$(root '<FOO id="punch" value="20"/><param id="speed" value="30"/><PARAM id="input" value="1" value2="7"/>')"
block root-attributes "$(printf '%s<PARAMETERS version="2" id="punch" value="99">%s</PARAMETERS>' "$declaration" "$(entry speed 1)")"
block empty-root "$(root '')"
block text-content "$(root "hello$(entry punch 5.0)<![CDATA[<PARAM id=\"speed\" value=\"9\"/>]]><!-- $(entry release 9) -->")"
block entities "$(root '<PARAM id="p&#117;nch" value="&#x33;&#48;"/><PARAM id="speed" value="&amp;&lt;&gt;&quot;&apos;"/><PARAM id="input" value="1&#0;2"/>')"
block instruction-inside "$(root "<?pi?>x$(entry punch 5.0)")"
block instruction-after-declaration "$(printf '%s<?pi data?><PARAMETERS>%s</PARAMETERS>' "$declaration" "$(entry punch 6.0)")"
block hex-reference-cut "${declaration}<PARAMETERS>$(entry punch 60.0)&#x33"
block entity-name-markup "$(root "$(entry punch 60.0)&<n>&#x33;")"
block doctype "$(printf '%s<!DOCTYPE PARAMETERS [<!ENTITY x "5">]><?pi data?><PARAMETERS>%s</PARAMETERS>' "$declaration" "$(entry punch '&x;')")"

# Root elements of other names.
block lower-case-root "$(root "$(entry punch 60.0)" parameters)"
block mixed-case-root "$(root "$(entry punch 60.0)" Parameters)"
block other-root "$(root "$(all 60.0 50.0 120.0 1.5 -2.0)" STATE)"
block longer-root "$(root "$(entry punch 60.0)" PARAMETERSS)"
block namespaced-root "$(root "$(entry punch 60.0)" x:PARAMETERS)"
block no-declaration "<PARAMETERS>$(entry punch 42.0)</PARAMETERS>"
block two-roots "$(root "$(entry punch 1.0)")<PARAMETERS>$(entry punch 2.0)</PARAMETERS>"

# Damaged blocks: lengths, magic, truncation, corruption.
valid="$(root "$(all 60.0 50.0 120.0 1.5 -2.0)")"
block length-zero "$valid" 0
block length-negative "$valid" 0xFFFFFFFF
block length-int-min "$valid" 0x80000000
block length-int-max "$valid" 0x7FFFFFFF
block length-short "$valid" 100
block length-one "$valid" 1
block no-terminator "$valid" "" 0
block many-terminators "$valid" "" 16
{ printf '!2CV'; little_endian32 7; printf '<a></a>\0'; } > "$corpus/wrong-magic"
{ printf 'VC2!'; little_endian32 0; } > "$corpus/header-only"
{ printf 'VC2!'; little_endian32 1; printf '<'; } > "$corpus/nine-bytes"
: > "$corpus/empty"
head -c 150 "$corpus/various" > "$corpus/cut-mid-entry"
head -c 230 "$corpus/various" > "$corpus/cut-before-end-tag"
block unclosed "${declaration}<PARAMETERS>$(entry punch 10.0)<PARAM id=\"speed\" value=\"20"
block unquoted "$(root '<PARAM id=punch value=10/>')"
block mismatched-tags "$(root '<PARAM id="punch" value="10"></PARAMS>')"
block bad-attribute-name "$(root '<PARAM 1d="punch" value="10"/><PARAM id="speed" =value="10"/>')"
block flipped-bits "$(root "$(all 60.0 50.0 120.0 1.5 -2.0)" | tr 'ae' 'AE')"

# Odd UTF-8: overlong forms, surrogates, byte order marks, invalid and truncated sequences.
block overlong "$(root "$(entry punch $'\xc0\xb5\xc0\xb0')$(entry $'sp\xc1\xa5ed' 10)")"
block surrogates "$(root "$(entry punch $'1\xed\xa0\x80')$(entry speed $'\xed\xbf\xbf2')")"
block bom-before-declaration $'\xef\xbb\xbf'"$(root "$(entry punch 33.0)")"
block bom-in-value "$(root "$(entry punch $'\xef\xbb\xbf33')")"
block unicode-digits "$(root "$(entry input $'\xe2\x88\x92''6')$(entry output $'\xd9\xa3')$(entry punch $'\xef\xbc\x95')")"
block invalid-bytes "$(root "$(entry punch $'\xff\xfe7')$(entry speed $'7\xf8\x88\x80\x80\x80')")"
block truncated-sequence "$(root "$(entry punch $'5\xe2\x88')$(entry $'release\xc3' 50)")"
block plain-byte-in-sequence "$(root "$(entry punch $'\xe950')$(entry speed $'\xe1 7')")"
block lead-byte-before-quote "$(root "$(entry punch $'\xed')$(entry speed 40)")"
block cut-inside-sequence "$(root "$(entry punch 10)")"$'<a>\xe2\x88'
block four-byte-chars "$(root "$(entry punch $'\xf0\x9f\x8e\x9b 12')")"
block utf16-declaration "$(printf '<?xml version="1.0" encoding="UTF-16"?> <PARAMETERS>%s</PARAMETERS>' "$(entry punch 8)")"

# Deep nesting, inside the root and inside an entry.
nest()
{
    local depth="$1" open="" close=""
    for ((i = 0; i < depth; ++i)); do open+="<n>"; close+="</n>"; done
    printf '%s%s' "$open" "$close"
}
block deep-in-root "$(root "$(nest 120)$(entry punch 12.0)")"
block deep-in-entry "$(root "<PARAM id=\"punch\" value=\"13\">$(nest 120)</PARAM>")"

block nesting-at-the-bound "$(root "$(nest 15)$(entry punch 14.0)")"
block nesting-beyond-the-bound "$(root "$(nest 16)$(entry punch 15.0)")"

# Shapes beyond the gate's other bounds, kept small: one attribute repeated, many elements and
# attributes, a long run of text, an exponent spelt with character references.
repeat()
{
    local times="$1" piece="$2" text=""
    for ((i = 0; i < times; ++i)); do text+="$piece"; done
    printf '%s' "$text"
}
block repeated-attribute "$(root "<PARAM id=\"punch\"$(repeat 40 ' value="16.0"')/>")"
block many-attributes "$(root "<PARAM id=\"punch\" value=\"17.0\"$(repeat 40 ' a="1"')/>")"
block many-elements "$(root "$(entry punch 18.0)$(repeat 1100 '<a/>')")"
block elements-at-the-bound "$(root "$(entry punch 18.0)$(repeat 1022 '<a/>')")"
block long-text "$(root "$(entry punch 19.0)$(repeat 400 'some text ')")"
block exponent-by-reference "$(root "$(entry punch '1&#101;12345678&#57;0')")"

echo "$(ls "$corpus" | wc -l) seeds in $corpus"
