#pragma once

class FakeBackend;

// The member's records as the standalone backend serves them for trying the profile
// dialog's tabs by hand: documents of every kind (with downloads that work, one refused and
// one without data) and warnings of every grade.
void addSampleRecords(FakeBackend &backend);
