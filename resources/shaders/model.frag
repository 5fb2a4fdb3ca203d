uniform sampler2D picture;
uniform vec3 modelColor;

in vec2 uv;
centroid in vec3 worldNormal;
centroid in float shade;
out vec4 colour;

void main() {
    vec4 texel = texture(picture, uv, kSharpening);
    vec3 material = texel.a > 0.1 ? texel.rgb : modelColor;
    colour = vec4(material * (lightOn(worldNormal) * 0.5 + 0.5) * shade, 1.0);
}
