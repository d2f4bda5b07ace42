#pragma once

#include <functional>

class QApplication;

namespace tavia {

// The program's whole start-up and run: the updater's hooks, the trial of a newly downloaded version,
// the single instance, the look, the font licences, the window (closed as by its user on SIGTERM or
// SIGINT), the application session, the root, and the background update, in that order; returns the
// process's exit code. `alCrear` runs once the toolkit exists (the start-up
// benchmark watches the first paint from there).
int arrancar(int argc, char **argv, const std::function<void(QApplication &)> &alCrear = {});

} // namespace tavia
