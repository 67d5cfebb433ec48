// The random generator of random mode.
#pragma once

#include <cstdint>

namespace pithy {

class Random {
 public:
  // Folds a real into the state: the same seed gives the same draws.
  void Reseed(double seed);
  // The next draw, 0 <= v < 1.
  float Next();

 private:
  std::uint64_t state_ = 0x853C49E6748FEA9BULL;
};

}  // namespace pithy
