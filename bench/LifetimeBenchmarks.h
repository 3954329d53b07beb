#pragma once

// Constructing and destroying an engine; the editor's construction with its first paint (the
// skin decoded afresh) and a later paint (the skin already cached).
void registerLifetimeBenchmarks();
