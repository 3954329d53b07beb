#pragma once

// Runs every message waiting in the message thread's queue, on the calling (message) thread:
// text editors report Return and Escape through it, attachments their asynchronous updates.
// Stops after a generous number of messages, so that a message that keeps posting itself makes
// a test fail rather than hang.
void dispatchPendingMessages();
