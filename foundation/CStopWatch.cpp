/*
 * Takes the time as a difference of two ticks: with a start of 4294967290 and a tick now of 4,
 * Elapsed gives 10.
 */
#include "foundation/CStopWatch.h"

#include <chrono>

CStopWatch::CStopWatch(Tick tick) : mTick(std::move(tick)) { mStart = Now(); }

quint32 CStopWatch::Now() const {
  if (mTick) return mTick();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return quint32(quint64(ms.count()));
}

quint32 CStopWatch::Elapsed() const { return Now() - mStart; }

void CStopWatch::Reset() { mStart = Now(); }
