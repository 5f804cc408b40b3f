--
-- Varn Terrane project [Lua version 5.1]
--
project = {
	version = 0.1,
	name = 'Song',
	global = {
		level = 1.000000,
		metro = 1.000000,
		snap = 0,
		time = 4.010000,
		timeOffset = 0.000000,
		timeScale = 32.000000,
		guid = 2
	},
	tracks = {
		track0 = {
			looped = 0,
			loopStart = 0.000000,
			loopEnd = 4.000000,
			level = 1.000000,
			pan = 0.500000,
			numClips = 1,
			clips = {
				clip0 = {name = '/trk0_clip0', origin = 0.000000, width = 2.012154, sampleStart = 0, sampleEnd = 177472, color = 0.300000},
			},
		},
		track1 = {
			looped = 0,
			loopStart = 0.000000,
			loopEnd = 4.000000,
			level = 0.700000,
			pan = 0.500000,
			numClips = 2,
			clips = {
				clip0 = {name = '/trk1_clip1', origin = 1.000000, width = 1.500000, sampleStart = 0, sampleEnd = 132300, color = 0.300000},
				clip1 = {name = '/trk1_clip1', origin = 3.000000, width = 0.500000, sampleStart = 66150, sampleEnd = 110250, color = 0.620000},
			},
		},
		track2 = {
			looped = 1,
			loopStart = 1.000000,
			loopEnd = 3.000000,
			level = 1.000000,
			pan = 0.250000,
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
