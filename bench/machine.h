#pragma once

#include <QString>

// The machine the figures were taken on: processors available (as nproc
// counts them) and the processor model.
QString machineDescription();
