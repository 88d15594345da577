#pragma once
// The lifetime of a helper process that serves one program: it ends when that program ends,
// however it ends (kill -9 included), and when it is asked to end by a signal.
//
// BindToParent asks the kernel to send this process SIGTERM when its parent dies, and records
// the parent; ParentGone then also catches a parent that died before the request was made.
// WatchTerminationSignals turns SIGTERM, SIGINT and SIGHUP into a flag that a polling loop reads,
// so the process can end normally and remove its named objects.
void BindToParent();
bool ParentGone();

void WatchTerminationSignals();
bool TerminationRequested();
