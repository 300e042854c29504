// The gallery's page of spectrum displays: the two ring layouts and the bar row the song list
// uses, side by side over one looping clip made in code (a chord with a hi-hat, so that the
// top of the spectrum the bars follow moves). It plays only while the page is on show.
#pragma once

namespace rb {

class AudioEngine;
class Node;

void BuildSongWaveGallery(Node& page, AudioEngine* audio);

}  // namespace rb
