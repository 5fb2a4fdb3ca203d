uniform sampler2D picture;
uniform vec3 modelColor;
uniform float keyFlash;

in vec2 uv;
in vec3 worldNormal;
out vec4 colour;

void main() {
    vec3 light = lightOn(worldNormal);
    vec3 texel = texture(picture, uv, kSharpening).rgb;
    vec3 lit = texel.r > 0.05 ? texel * (light * 0.4 + 0.6) : modelColor * (light * 0.5 + 0.5);
    colour = vec4(lit * keyFlash, 1.0);
}
