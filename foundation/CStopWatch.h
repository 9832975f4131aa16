#pragma once
// Milliseconds since creation or the last Reset, from a millisecond tick that
// wraps at 2^32; the difference is taken unsigned, so it stays right across
// the wrap.

#include <QtGlobal>
#include <functional>

class CStopWatch {
 public:
  // The tick: milliseconds of a monotonic clock, modulo 2^32.
  using Tick = std::function<quint32()>;

  // `tick` replaces the system's (tests).
  explicit CStopWatch(Tick tick = {});

  quint32 Elapsed() const;
  void Reset();
  // The timer's period range in milliseconds.
  qint32 MinimumResolution() const { return mMinimumResolution; }
  qint32 MaximumResolution() const { return mMaximumResolution; }

 private:
  quint32 Now() const;

  Tick mTick;
  quint32 mStart = 0;
  qint32 mMinimumResolution = 1;
  qint32 mMaximumResolution = 1000000;
};
