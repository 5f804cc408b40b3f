--
-- Varn Terrane project [Lua version 5.1]
--
project = {
	version = 0.1,
	name = 'Untitled',
	global = {
		level = 1.000000,
		metro = 1.000000,
		snap = 0,
		time = 0.000000,
		timeOffset = 0.000000,
		timeScale = 32.000000,
		guid = 0
	},
	tracks = {
		track0 = {
			looped = 0,
			loopStart = 0.000000,
			loopEnd = 4.000000,
			level = 1.000000,
			pan = 0.500000,
			numClips = 0,
			clips = {
			},
		},
		track1 = {
			looped = 0,
			loopStart = 0.000000,
			loopEnd = 4.000000,
			level = 1.000000,
			pan = 0.500000,
			numClips = 0,
			clips = {
			},
		},
		track2 = {
			looped = 0,
			loopStart = 0.000000,
			loopEnd = 4.000000,
			level = 1.000000,
			pan = 0.500000,
			numClips = 0,
			clips = {
			},
		},
		track3 = {
			looped = 0,
			loopStart = 0.000000,
			loopEnd = 4.000000,
			level = 1.000000,
			pan = 0.500000,
			numClips = 0,
			clips = {
			},
		},
	}
}
