project = { global = { timeOffset = -0, time = 0 }, tracks = { track1 = { loopStart = -0, loopEnd = 3, pan = -1e-9 } } }
