#pragma once

// Restoring saved states of about 1 MiB: a plain one, and damaged ones (deep nesting, one
// attribute repeated, a long run of text, too many elements, invalid UTF-8 at the very end),
// beside JUCE's own parse of a plain 1 MiB document.
void registerStateRestoreBenchmarks();
