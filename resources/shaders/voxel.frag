// A side that is seen edge-on covers only some samples of a pixel, and its shade must not be taken from beyond it.
centroid in vec4 shade;
out vec4 colour;

void main() {
    colour = shade;
}
